/*
 * Runs one order from the GUI thread through a worker and back. startUpload copies the figure into
 * a pending job under stateMutex and starts the worker. packageAndUpload takes that job, writes
 * and zips the package, posts it, and leaves its outcome in atomic flags and the shop page text.
 * uploadFrameTick, run every frame, reads those flags to act on a failure, show the busy cursor
 * and enable the order button. procedureRunning spans the whole order and keeps a second one from
 * starting while the first still writes its files.
 */
#include "upload/OrderUpload.h"

#include "images/ImageFile.h"
#include "shell/DesktopServices.h"
#include "upload/HttpClient.h"
#include "upload/ShopAddress.h"
#include "upload/UploadDialog1.h"
#include "upload/UploadDialog2.h"
#include "widgets/Effects.h"
#include "widgets/SDialog.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int kArrowCursor = 1;
constexpr int kWaitCursor = 4;

// What one order's worker works on: its own copy of the figure, so the user
// may go on dressing the figure while the package is built.
struct UploadJob {
    OrderFigure figure;
    double inches = 0;
};

// The flags the GUI thread polls while the worker writes them.
std::atomic<bool> running{false};
std::atomic<bool> finished{false};
std::atomic<bool> failed{false};
std::atomic<bool> procedureRunning{false};
std::atomic<double> chosenHeight{0};

std::atomic<UploadDialog1*> firstDialog{nullptr};
std::atomic<UploadDialog2*> secondDialog{nullptr};
// Plain pointers, unlike the dialogs above: the worker procedure never touches them.
SDialog* alertDialog = nullptr;
OrderFigureSource figureSource = nullptr;

// Guards the texts and lists both threads touch.
std::mutex stateMutex;
std::string shopPage;
std::vector<std::string> temporaryFiles;
std::unique_ptr<UploadJob> pendingJob;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed so each progress line appears at once, even when output is piped.
    std::fflush(stdout);
}

void setShopPage(const std::string& url) {
    std::lock_guard<std::mutex> lock(stateMutex);
    shopPage = url;
}

void addTemporaryFiles(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(stateMutex);
    temporaryFiles.insert(temporaryFiles.end(), files.begin(), files.end());
}

// The order id comes from the shop's reply; escaped, it can only ever be
// one query value of the shop page.
std::string escapeQueryValue(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            escaped += char(c);
        } else {
            // Any other byte becomes %XX: a space (0x20) gives "%20", byte 0xC3 gives "%C3".
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

}  // namespace

void setOrderFigureSource(OrderFigureSource source) {
    figureSource = source;
}

OrderFigureSource orderFigureSource() {
    return figureSource;
}

void setUploadWidgets(UploadDialog1* first, UploadDialog2* second, SDialog* messageDialog) {
    firstDialog = first;
    secondDialog = second;
    alertDialog = messageDialog;
    // Skipped while an order runs, since that order's own files would match the leftover names.
    if (first && !procedureRunning)
        removeLeftoverPackageFiles(kOrderFolder);
}

UploadDialog1* uploadDialog1() {
    return firstDialog;
}

UploadDialog2* uploadDialog2() {
    return secondDialog;
}

void openOrderDialog(bool zeroBody) {
    UploadDialog1* first = firstDialog;
    if (!first)
        return;
    first->prepareSizeMenu(zeroBody);
    first->uploadButton.isSensible = !procedureRunning;
    addAnimator(first, fadeIn, true);
}

void startOrder(SWidget*, int) {
    if (procedureRunning)
        return;
    UploadDialog1* first = firstDialog;
    UploadDialog2* second = secondDialog;
    if (first)
        addAnimator(first, fadeOut, true);
    // Reset before the worker exists: a quick failure sets state 1, which a
    // later reset would wipe out, leaving the dialog waiting for ever.
    if (second)
        second->reset();
    // Without dialog 1 the order uses 4 inches.
    startUpload(first ? first->chosenInches : 4);
    if (second)
        addAnimator(second, fadeIn, true);
}

void startUpload(double inches) {
    if (procedureRunning)
        return;
    auto job = std::make_unique<UploadJob>();
    job->inches = inches;
    // Without a source the job keeps an empty figure, which writePackageFiles then rejects as
    // having no part to export.
    if (figureSource)
        figureSource(job->figure);
    // The worker writes JPEGs through the image handlers; they are
    // registered here, before it exists, so it only reads the registry.
    initImageHandlers();
    chosenHeight = inches;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Handed over under the mutex; the worker moves it out, so each job is used only once.
        pendingJob = std::move(job);
    }
    setCursorShape(kWaitCursor);
    // Set before the thread exists: a worker that ends at once must not
    // have its cleared flags set again afterwards.
    procedureRunning = true;
    running = true;
    startWorker(packageAndUpload);
}

void packageAndUpload() {
    std::unique_ptr<UploadJob> job;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        job = std::move(pendingJob);
    }
    // A start without a pending job still runs on an empty figure and ends as a failed order.
    if (!job)
        job = std::make_unique<UploadJob>();

    // Clears the files of any earlier order, archive included, before new ones are named.
    cleanUpPackage(true);
    failed = false;
    setShopPage("");

    const std::string folder = kOrderFolder;
    const std::string id = packageName(nextPackageNumber());
    std::vector<std::string> files;
    std::string reason;
    bool complete = writePackageFiles(job->figure.parts, job->inches, folder, id, files, reason);
    // Registered even when writing failed, so partial files are deleted too.
    addTemporaryFiles(files);
    if (complete) {
        say("Files for package ready");
        complete = zipPackage(files, folder + kArchiveName, reason);
    }
    if (complete)
        say("Package ready");
    // Removes the scene and textures but keeps the archive, which is still to be posted.
    cleanUpPackage(false);

    const std::string formValue = orderFormValue(job->inches, job->figure.zeroBody);
    bool uploaded = false;
    std::string returnedId;
    if (complete) {
        say("Upload started");
        const std::string archive = folder + kArchiveName;
        uploaded = uploadFile(archive.c_str(), formValue.c_str(), returnedId);
    } else {
        // An empty or partial package would be an order nobody can print.
        say("Package incomplete: " + reason);
    }

    if (uploaded) {
        say("Upload done");
        cleanUpPackage(true);
        // Example: 5 inches, body 0 and returned id "A 1" give "identifier=-5&identifier2=A%201";
        // an empty id still yields an empty identifier2.
        setShopPage(shopUrl("/SW/shop.php?identifier=" + formValue + "&identifier2=" + escapeQueryValue(returnedId)));
        failed = false;
    } else {
        say("Upload failed");
        cleanUpPackage(true);
        setShopPage("");
        failed = true;
    }
    // The shop page is set before finished, and procedureRunning is cleared last, so a new order
    // cannot start until every result flag is in place.
    finished = true;
    running = false;
    if (UploadDialog2* second = secondDialog)
        second->state = UploadDialog2::kWaiting;
    procedureRunning = false;
}

void stopUploadWorker() {
    running = false;
    stopWorker();
}

void cleanUpPackage(bool withArchive) {
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        files.swap(temporaryFiles);
    }
    for (const std::string& path : files)
        removePackageFile(path);
    if (withArchive)
        removeLeftoverPackageFiles(kOrderFolder);
}

void runResultAction() {
    cleanUpPackage(true);
    finished = false;
    // On failure the cursor returns to normal, both dialogs fade out, the worker slot is released
    // if still held and the alert is shown; on success the shop page opens with the system.
    if (failed) {
        cleanUpPackage(true);
        setCursorShape(kArrowCursor);
        if (UploadDialog1* first = firstDialog)
            addAnimator(first, fadeOut, true);
        if (running)
            stopUploadWorker();
        if (UploadDialog2* second = secondDialog)
            addAnimator(second, fadeOut, true);
        if (alertDialog) {
            alertDialog->setup(loadNamedBitmap("upload_mess_failed"), false, nullptr);
            alertDialog->show();
        }
        return;
    }
    setCursorShape(kArrowCursor);
    openWithSystem(shopPageUrl().c_str());
}

void uploadFrameTick() {
    UploadDialog2* second = secondDialog;
    // Acts once per failure: failed is cleared and the state set back to kUploading, so the next
    // frame does not repeat the alert.
    if (second && second->state == UploadDialog2::kWaiting && failed) {
        runResultAction();
        failed = false;
        second->state = UploadDialog2::kUploading;
    }
    if (running || procedureRunning)
        setCursorShape(kWaitCursor);
    if (UploadDialog1* first = firstDialog) {
        const bool canOrder = !procedureRunning;
        // Changed only when it differs, so a redraw is requested just on a change.
        if (first->uploadButton.isSensible != canOrder) {
            first->uploadButton.isSensible = canOrder;
            requestRedraw();
        }
    }
    // Ticked only at full opacity, not while fading.
    if (second && second->opacity == 1)
        second->tick();
}

bool isUploadRunning() {
    return running;
}

bool isUploadFinished() {
    return finished;
}

bool hasUploadFailed() {
    return failed;
}

void clearUploadFailed() {
    failed = false;
}

bool isOrderProcedureRunning() {
    return procedureRunning;
}

double orderInches() {
    return chosenHeight;
}

std::string shopPageUrl() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return shopPage;
}

std::string orderFormValue(double inches, bool zeroBody) {
    char text[32];
    // The height is truncated, not rounded: 4.9 inches with body 0 gives "-4".
    std::snprintf(text, sizeof text, zeroBody ? "-%d" : "%d", int(inches));
    return text;
}
