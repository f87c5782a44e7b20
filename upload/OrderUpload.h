#pragma once

#include "upload/OrderPackage.h"

#include <string>
#include <vector>

// The order upload: the process-wide upload state, the worker procedure that
// builds the package and posts it, and the GUI thread's follow-up (result
// action, failure alert, busy cursor). The worker gets its own copy of the
// figure, taken on the GUI thread when the order starts, and shares only the
// flags below with the GUI thread.

class SDialog;
class SWidget;
class UploadDialog1;
class UploadDialog2;

// The figure as the order exports it, filled on the GUI thread from the
// avatar (its parts in export order and whether body 0 is chosen).
struct OrderFigure {
    std::vector<OrderPart> parts;
    bool zeroBody = false;
};
using OrderFigureSource = void (*)(OrderFigure& figure);
// Registered by the main screen; called once per order on the GUI thread.
void setOrderFigureSource(OrderFigureSource source);
OrderFigureSource orderFigureSource();

// The widgets the upload drives, built and owned by the main screen. The
// message dialog shows the failure alert. The main screen registers them once
// at start-up; registering widgets then also removes the package files an
// interrupted order left in Documents/.
void setUploadWidgets(UploadDialog1* first, UploadDialog2* second, SDialog* messageDialog);
UploadDialog1* uploadDialog1();
UploadDialog2* uploadDialog2();

// The main screen's upload button: prepares dialog 1's size menu for the
// chosen body and fades the dialog in.
void openOrderDialog(bool zeroBody);

// Dialog 1's upload button: fades dialog 1 out, resets and fades in dialog
// 2 and starts the upload with the chosen height. Does nothing while an
// earlier order's procedure still runs.
void startOrder(SWidget* button, int code);

// Takes the figure from the source, then starts the worker on a copy of it:
// busy cursor, running flag, worker. Does nothing while an earlier order's
// procedure still runs, since both would write the same files.
void startUpload(double inches);

// The worker's procedure: package, post, result flags, dialog 2 to state 1.
void packageAndUpload();

// Clears the running flag and releases the worker slot; the procedure
// itself runs to its end.
void stopUploadWorker();

// Deletes the package's temporary files (and with withArchive the archive,
// and every package file any earlier order left behind).
void cleanUpPackage(bool withArchive);

// After the upload: the shop page in the browser, or the failure alert.
void runResultAction();

// The main screen's per-frame part of the upload: the failure follow-up,
// the busy cursor while an order runs, dialog 1's order button sensitivity
// and dialog 2's tick while it is fully shown.
void uploadFrameTick();

// The upload state, readable from any thread.
bool isUploadRunning();
bool isUploadFinished();
bool hasUploadFailed();
void clearUploadFailed();
// True from the start of an order until its procedure has ended, even when
// the user closed dialog 2 and the worker slot was released meanwhile.
bool isOrderProcedureRunning();
double orderInches();
// "http://<shop>/SW/shop.php?identifier=<form value>&identifier2=<id>",
// empty after a failure.
std::string shopPageUrl();
// The form value sent with the package: the height truncated to whole
// inches, "-" in front for body 0.
std::string orderFormValue(double inches, bool zeroBody);
