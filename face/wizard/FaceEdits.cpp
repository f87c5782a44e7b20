#include "face/wizard/FaceEdits.h"

#include "face/wizard/FaceState.h"
#include "widgets/SWidgets.h"

#include <cstddef>

namespace {

// The list ends with the three sliders and then the mirror.
constexpr std::size_t kSliderValues = 3;

// One walk over the edited values for both directions, so packing and
// unpacking cannot disagree on the order. Visit(double&) sees each value.
template <typename State, typename Visit>
void visitEdits(State& st, Visit visit) {
    auto alignment = [&](auto& a) {
        visit(a.scale);
        visit(a.angle);
        visit(a.offsetX);
        visit(a.offsetY);
    };
    auto& marks = st.landmarks;
    alignment(marks.frontAlignment);
    alignment(marks.sideAlignment);
    for (auto& f : marks.outlineFactor)
        visit(f);
    for (auto& g : marks.sideOutlineFactor)
        visit(g);
    // Only the eye and mouth lines are the user's; the other segments are
    // made again from the outline whenever the features are refreshed.
    for (int i = 0; i < kEditableFeatures; ++i) {
        auto& f = marks.features[i];
        for (auto* pair : {&f.sourceStart, &f.sourceEnd, &f.targetStart, &f.targetEnd})
            for (auto& v : *pair)
                visit(v);
    }
    auto& ear = st.headFit.earPlacement;
    visit(ear.scaleX);
    visit(ear.scaleY);
    visit(ear.angle);
    visit(ear.offsetX);
    visit(ear.offsetY);
    visit(st.adjust.brightness);
    visit(st.adjust.contrast);
    visit(st.adjust.flashReduction);
}

}  // namespace

EditHistory::Values packFaceEdits(const FaceState& st) {
    EditHistory::Values values;
    visitEdits(st, [&](const double& v) { values.push_back(v); });
    values.push_back(st.sideMirrored ? 1 : 0);
    return values;
}

void unpackFaceEdits(const EditHistory::Values& values, FaceState& st) {
    std::size_t i = 0;
    visitEdits(st, [&](double& v) {
        if (i < values.size())
            v = values[i];
        ++i;
    });
}

bool isMirroredIn(const EditHistory::Values& values) { return !values.empty() && values.back() != 0; }

bool differBeyondSliders(const EditHistory::Values& a, const EditHistory::Values& b) {
    if (a.size() != b.size() || a.size() < kSliderValues + 1)
        return a != b;
    const std::size_t sliders = a.size() - 1 - kSliderValues;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((i < sliders || i >= sliders + kSliderValues) && a[i] != b[i])
            return true;
    return false;
}

void startEditHistory() {
    FaceState& st = faceState();
    st.history.reset(packFaceEdits(st));
    st.editOpen = false;
}

void beginFaceEdit() {
    FaceState& st = faceState();
    if (st.editOpen)
        return;
    st.history.absorb(packFaceEdits(st));
    st.editOpen = true;
}

void endFaceEdit() {
    FaceState& st = faceState();
    if (!st.editOpen)
        return;
    st.editOpen = false;
    st.history.record(packFaceEdits(st));
}

void endFaceEditWhenReleased() {
    if (!pressedWidget)
        endFaceEdit();
}
