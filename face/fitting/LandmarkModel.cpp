/*
 * Runs one worker thread, held by a function-local static and started by the first request, that
 * reads the landmark model and then runs posted jobs in the order they arrived. All state sits
 * behind one mutex. loadWanted asks for a reading, loading and runningJob mark work done with the
 * lock released, and loaded marks a finished reading, with or without a model. The condition
 * variable wake rouses the worker, and settledChanged tells waiting callers that a reading or a
 * job has ended. The free functions at the end only forward to that single instance.
 */
#include "face/fitting/LandmarkModel.h"

#include "face/fitting/FaceLandmarks68.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr const char* kPackagedModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The placement thread: it reads the model first, then runs the queued jobs
// one after another. It lives until the program ends.
class PlacementThread {
public:
    // Queued jobs are dropped; a running one and a reading in progress end
    // first.
    ~PlacementThread() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Setting stopping under the lock makes the worker return at its next wait. A job or
            // reading already running with the lock released finishes before join returns.
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void setFile(const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits until the worker is idle with an empty queue, so no reading or job is using the
        // model being dropped. Clearing loaded makes the next request read the new file.
        settledChanged.wait(lock, [&] { return !loading && !runningJob && jobs.empty(); });
        file = path;
        model.reset();
        loaded = false;
    }

    void startLoading() {
        std::lock_guard<std::mutex> lock(mutex);
        requestLoadLocked();
    }

    bool settled() {
        std::lock_guard<std::mutex> lock(mutex);
        return loaded;
    }

    FaceLandmarks68* waitForModel() {
        std::unique_lock<std::mutex> lock(mutex);
        requestLoadLocked();
        // loaded is also set after a failed reading, so this returns null instead of waiting
        // forever when the file cannot be read.
        settledChanged.wait(lock, [&] { return loaded; });
        return model.get();
    }

    double loadMilliseconds() {
        std::lock_guard<std::mutex> lock(mutex);
        return loadMs;
    }

    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex);
        requestLoadLocked();
        jobs.push_back(std::move(job));
        wake.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable wake, settledChanged;
    std::thread thread;
    std::deque<std::function<void()>> jobs;
    std::unique_ptr<FaceLandmarks68> model;
    std::string file;
    bool loadWanted = false, loading = false, loaded = false, stopping = false, runningJob = false;
    double loadMs = 0;

    void requestLoadLocked() {
        // A reading is asked for only when none has finished or is in progress, so repeated
        // requests read the file once. The thread itself is started by the first request of any
        // kind.
        if (!loaded && !loading)
            loadWanted = true;
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        wake.notify_all();
    }

    std::string chosenFile() const {
        if (!file.empty())
            return file;
        if (const char* setting = std::getenv("QUIBLI_LANDMARK_MODEL"); setting && *setting)
            return setting;
        return kPackagedModel;
    }

    void run() {
        // Below the GUI thread: on a machine of few cores the reading and
        // the finders must not take the time the window's frames need.
        // (Linux gives each thread its own nice value.)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Jobs are not taken while a reading runs, because the reading releases the lock and a
            // job could otherwise start before the model is stored.
            wake.wait(lock, [&] { return stopping || loadWanted || (!jobs.empty() && !loading); });
            if (stopping)
                return;
            if (loadWanted) {
                loadWanted = false;
                loading = true;
                const std::string path = chosenFile();
                // The lock is released for the slow file read so that callers of settled() and
                // post() are not blocked meanwhile.
                lock.unlock();
                const auto start = std::chrono::steady_clock::now();
                std::string why;
                std::unique_ptr<FaceLandmarks68> read = FaceLandmarks68::load(path, &why);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (!read)
                    std::printf("Landmark model not available (%s): faces are placed with the cascades alone\n",
                                why.c_str());
                lock.lock();
                model = std::move(read);
                loadMs = ms;
                loading = false;
                loaded = true;
                settledChanged.notify_all();
                continue;
            }
            if (!loaded) {
                // Jobs wait for the model, found or not.
                loadWanted = true;
                continue;
            }
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            runningJob = true;
            lock.unlock();
            job();
            lock.lock();
            runningJob = false;
            settledChanged.notify_all();
        }
    }
};

PlacementThread& placementThread() {
    static PlacementThread instance;
    return instance;
}

}  // namespace

void setLandmarkModelFile(const std::string& path) { placementThread().setFile(path); }
void startLandmarkModelLoading() { placementThread().startLoading(); }
bool landmarkModelSettled() { return placementThread().settled(); }
FaceLandmarks68* waitForLandmarkModel() { return placementThread().waitForModel(); }
double landmarkModelLoadMilliseconds() { return placementThread().loadMilliseconds(); }
void runOnPlacementThread(std::function<void()> job) { placementThread().post(std::move(job)); }
