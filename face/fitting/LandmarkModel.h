#pragma once

// The landmark model (about 100 MB on disk, about half a second to read) is
// read once per run on a thread of its own, the placement thread, which
// then also runs the front placements handed to it, so the GUI thread never
// waits for either. The file is the system package's
// shape_predictor_68_face_landmarks.dat, or the one the environment
// variable QUIBLI_LANDMARK_MODEL names.

#include <functional>
#include <string>

class FaceLandmarks68;

// An explicit model file (tests), or "" for the environment variable or the
// system package's file. Waits for a loading in progress, then drops the
// model, so the next use reads the new file.
void setLandmarkModelFile(const std::string& path);
// Starts reading the model on the placement thread, once; returns at once.
void startLandmarkModelLoading();
// True once the reading has ended, with a model or without. Never blocks.
bool landmarkModelSettled();
// Starts the reading if needed and waits for it. The model, or null when
// the file is missing or damaged (one line on standard output said so);
// the placement then finds faces with the cascades alone.
FaceLandmarks68* waitForLandmarkModel();
// How long the last reading took, in milliseconds (0 before).
double landmarkModelLoadMilliseconds();
// Runs job on the placement thread, after the model's reading and after the
// jobs handed over before it.
void runOnPlacementThread(std::function<void()> job);
