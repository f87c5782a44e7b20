#pragma once

// The "Save figure" flow of the main screen: a size dialog (the order's
// first dialog with its size menu, dressed as the save dialog), then the
// desktop's save selector, then the figure saved in the format of the
// chosen name's ending (FigureExport). The figure comes from the order's
// figure source, so what is saved is what an order would print. A failure
// is told in a message box; the figure and the library are untouched.

class UploadDialog1;
class SWidget;

// Builds the save dialog once and remembers it; the caller adds it to the
// "modal" group and owns it.
UploadDialog1* buildSaveFigureDialog();
UploadDialog1* saveFigureDialog();

// The main screen's button: the sizes of the order dialog for the chosen
// body (4 inches unless body 0 is chosen), then the dialog fades in.
void openSaveFigureDialog(bool zeroBody);

// Saves the figure from the order's figure source at inches to path and
// prints "Figure saved: <path>"; on failure prints "Figure not saved:
// <reason>", tells the user in a message box and returns false.
bool saveFigureTo(const char* path, double inches);

// The selector's formats, as "label|pattern" pairs.
extern const char* const kFigureFileFilter;
