/*
 * Keeps the snapshots in a vector, with position indexing the current one. record cuts off the
 * redo tail before appending, and undo and redo only move position. absorb and replaceCurrent
 * rewrite snapshots in place, then call mergeRepeats, which folds equal neighbours together and
 * keeps position on the same snapshot.
 */
#include "face/wizard/EditHistory.h"

#include <algorithm>

// snapshots(1) holds one empty list, so current() is valid before any reset. A limit of 0 or 1 is
// raised to 2, so one undo step always fits.
EditHistory::EditHistory(std::size_t limit) : limit(std::max<std::size_t>(limit, 2)), snapshots(1) {}

void EditHistory::reset(const Values& start) {
    snapshots.assign(1, start);
    position = 0;
}

bool EditHistory::record(const Values& now) {
    if (now == current())
        return false;
    // Keeps snapshots 0..position, which drops every redo step.
    snapshots.resize(position + 1);
    snapshots.push_back(now);
    // With limit 3, [a,b,c] plus d gives [b,c,d] and position 2.
    if (snapshots.size() > limit)
        snapshots.erase(snapshots.begin());
    position = snapshots.size() - 1;
    return true;
}

bool EditHistory::undo(Values& out) {
    if (position == 0)
        return false;
    out = snapshots[--position];
    return true;
}

bool EditHistory::redo(Values& out) {
    if (position + 1 >= snapshots.size())
        return false;
    out = snapshots[++position];
    return true;
}

void EditHistory::absorb(const Values& now) {
    // An empty default snapshot or a list of another layout cannot be patched value by value, so
    // the history restarts.
    if (now.size() != current().size()) {
        reset(now);
        return;
    }
    const Values before = current();
    // Only the values that changed are written into every snapshot; the others keep each step's
    // own value.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == before[i])
            continue;
        for (Values& snapshot : snapshots)
            snapshot[i] = now[i];
    }
    mergeRepeats();
}

void EditHistory::replaceCurrent(const Values& now) {
    if (now.size() != current().size()) {
        reset(now);
        return;
    }
    snapshots[position] = now;
    mergeRepeats();
}

// Merges steps that became empty, keeping the current snapshot current.
void EditHistory::mergeRepeats() {
    std::vector<Values> kept;
    std::size_t keptPosition = 0;
    // Example: [a,a,b] at position 1 keeps [a,b] with position 0, so the current contents stay
    // current.
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        if (kept.empty() || snapshots[i] != kept.back())
            kept.push_back(snapshots[i]);
        if (i == position)
            keptPosition = kept.size() - 1;
    }
    snapshots.swap(kept);
    position = keptPosition;
}
