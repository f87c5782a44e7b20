#pragma once

// The face creator's steps as one table: for each step code its neighbours,
// whether a move passes through it, the image it shows, its hint, what
// entering it does, what the pointer does in its photo view and how it draws.
// Everything else looks rows up here instead of switching on the step.

#include "face/fitting/PhotoStepDraw.h"

// Which photo a step works on.
enum class StepPhoto { None, Front, Side };

// What the alignment box lays on the photo at a step.
enum class AlignmentBox {
    None,
    FrontFace,  // the head on the front photo (front alignment); needs the photo
    SideHead,   // the head on the side photo (side alignment); needs the photo
    Ear,        // the ear on the side photo (ear placement)
};

struct StepRow {
    int code;
    int next;      // the step a forward move enters, or kStepNone
    int previous;  // the step a backward move enters, or kStepNone
    // Run through inside a single move and never shown.
    bool autoPass;
    // Run through without being shown while the step's photo is missing:
    // its handles would only fit the placeholder.
    bool passWithoutPhoto;
    StepPhoto photo;
    // The image bound through the photo texture on entry, or null.
    const char* image;
    // The hint skin, and the one shown once the step's photo is present
    // (null: the same); null tip: none.
    const char* tip;
    const char* tipWithPhoto;
    // Makes the step's image before it is bound, or null.
    void (*prepare)();
    // The entry work after the image is bound and before the step becomes
    // current, or null.
    void (*enter)();
    // The skin file shown as the step's photo until the user gives one.
    const char* placeholder;
    // Entering starts the automatic rotation.
    bool autoRotates;
    // Pointer actions in photo view pixels, or null.
    void (*press)(int x, int y);
    void (*move)(int x, int y);
    void (*release)(int x, int y);
    // What the alignment box places here, and the refit after it moved
    // (null where there is no box).
    AlignmentBox box;
    void (*realign)();
    // What a photo step shows (read by its draw).
    PhotoStepPicture picture;
    // Draws the step's photo view into the prepared viewport.
    void (*draw)(const StepRow& row);
};

// The row of step, or null for a code that is no step (kStepNone included).
const StepRow* stepRow(int step);
// The alignment box of step; None for a code that is no step.
AlignmentBox alignmentBoxAt(int step);
