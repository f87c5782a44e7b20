#pragma once

class SCore;
class SWidget;

// The frame the two order dialogs share: the dialog centred on the drawing
// area at the size of its background picture, its close button in the top
// right corner, 8 pixels in from both edges.
void frameOrderDialog(SCore& dialog, const SWidget& background, SWidget& closeButton);
