#pragma once

// Run once while the main window is built: sets the title, registers the
// handlers of every slot and builds the screen's widget tree for a 704 x 576
// drawing area.
void registerApplication();

// The registered handlers, exposed so their guard rules can be exercised
// without a window.
void drawHandler();
void leftDownHandler();
void leftUpHandler();
void pointerMoveHandler();
void resizeHandler();
void idleHandler();
void timerHandler();
void keyDownHandler();
void filesDroppedHandler();
