#pragma once

// The undo history of the face creator as plain data: a list of snapshots
// of the values the user edits, each one a flat list of numbers of the same
// length, and the position of the one that is current. It knows nothing of
// what the numbers mean (FaceEdits.h packs and unpacks them), so it runs
// and is tested without the wizard. No GL, no widgets.

#include <cstddef>
#include <vector>

class EditHistory {
public:
    using Values = std::vector<double>;

    // Keeps at most limit snapshots (limit - 1 steps back); at least 2.
    explicit EditHistory(std::size_t limit = 200);

    // Forgets every step: start is the one snapshot, nothing to undo or redo.
    void reset(const Values& start);

    // Adds now as the state after an edit, dropping the steps that could
    // have been redone and, past the limit, the oldest one. Returns false
    // (and keeps everything) when now equals the current snapshot: an edit
    // that changed nothing is no step.
    bool record(const Values& now);

    // Steps back (forward) and gives the snapshot to restore. False, with
    // out untouched, when there is no step in that direction.
    bool undo(Values& out);
    bool redo(Values& out);

    // A change the user did not make (a placement found on a photo, a new
    // photo, a step that recomputes what it shows): every value in which
    // now differs from the current snapshot takes its new value in every
    // snapshot, so no undo or redo takes it back. Snapshots left equal to
    // the one before them are merged with it. A history never started, or
    // started with a list of another length, starts again from now.
    void absorb(const Values& now);

    // The current snapshot as the step shows it once restored: values that
    // are made again from the edited ones (and may differ from the stored
    // ones) replace them there alone, so they reach no other snapshot.
    // A snapshot left equal to a neighbour is merged with it.
    void replaceCurrent(const Values& now);

    const Values& current() const { return snapshots[position]; }
    std::size_t undoSteps() const { return position; }
    std::size_t redoSteps() const { return snapshots.size() - 1 - position; }

private:
    void mergeRepeats();

    std::size_t limit;
    std::vector<Values> snapshots;
    std::size_t position = 0;
};
