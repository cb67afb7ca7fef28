#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace lumora {

// The number of worker threads a long run should use: one per core the machine has.
inline int workerThreadCount()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs pieces of work on a few worker threads and hands their results back in the order the
// work was given, on the thread that gives it. A long run over many documents (a project check,
// a PDF of every table, a batch print) reads each document on its own thread, where its
// database connection lives, gives the pool the work that needs no connection (inflating,
// decoding, laying out), and takes the results in tree order, so what it writes or prints is
// the same as when it did everything itself.
//
// Memory stays bounded: at most `inFlightLimit()` pieces (twice the workers) are queued,
// running or finished but not yet handed back; submit() waits, handing back what is ready,
// until there is room. With no workers the work runs at once on the calling thread, which is
// the serial run the parallel one must match.
//
// A full pool is refilled by halves: the giving thread sleeps until the front half of the
// pieces is finished, hands those back together and gives as many new ones, and the workers
// wake it only then. Woken for every single result, it would switch threads two or three times
// per piece, which on pieces of a tenth of a millisecond (a table checked) is a good part of
// the work.
//
// `deliver` runs on the calling thread only (inside submit() and finish()); when it returns
// false the run stops: queued work is dropped, later results are discarded and submit() does
// nothing more. The work must not throw.
template <typename Result>
class OrderedWorkPool
{
public:
    using Work = std::function<Result()>;
    using Deliver = std::function<bool(Result &&)>;

    OrderedWorkPool(int workers, Deliver deliver)
        : mDeliver(std::move(deliver)), mLimit(std::max(1, 2 * workers))
    {
        for (int i = 0; i < workers; ++i)
            mThreads.emplace_back([this](std::stop_token stop) { workLoop(stop); });
    }

    ~OrderedWorkPool()
    {
        {
            std::lock_guard lock(mMutex);
            dropQueued();
            for (std::jthread &t : mThreads)
                t.request_stop();
        }
        mWorkReady.notify_all();
        mThreads.clear(); // joins; work already running finishes first
    }

    OrderedWorkPool(const OrderedWorkPool &) = delete;
    OrderedWorkPool &operator=(const OrderedWorkPool &) = delete;

    int workers() const { return int(mThreads.size()); }
    int inFlightLimit() const { return mLimit; }
    bool stopped() const { return mStopped; }

    // Queues `work`, after handing back the finished results it must wait for.
    void submit(Work work)
    {
        if (mStopped)
            return;
        if (mThreads.empty()) {
            handBack(work());
            return;
        }
        std::unique_lock lock(mMutex);
        // Only as many results are handed back as make room for the refill: a caller that
        // gathers them (to pull one at a time) holds no more than the bound either.
        while (!mStopped && int(mSlots.size()) >= mLimit) {
            const int refill = int(mSlots.size()) - mLimit + std::max(1, mLimit / 2);
            waitForReady(lock, refill);
            deliverReady(lock, refill);
        }
        if (mStopped)
            return;
        mSlots.push_back(Slot{mNextSeq++, std::move(work), {}, false});
        const bool idle = mIdleWorkers > 0;
        lock.unlock();
        if (idle)
            mWorkReady.notify_one();
    }

    // Waits for every queued piece and hands back its result. False when the run was stopped.
    bool finish()
    {
        if (mThreads.empty())
            return !mStopped;
        std::unique_lock lock(mMutex);
        while (!mSlots.empty()) {
            if (!deliverReady(lock, mLimit))
                waitForReady(lock, 1);
        }
        return !mStopped;
    }

private:
    struct Slot {
        unsigned long long seq = 0;
        Work work;
        std::optional<Result> result;
        bool taken = false;
    };

    void handBack(Result &&result)
    {
        if (!mStopped && !mDeliver(std::move(result)))
            mStopped = true;
    }

    // Under the lock: how many results at the front are finished, one after the other.
    int readyAtFront() const
    {
        int n = 0;
        for (const Slot &s : mSlots) {
            if (!s.result)
                break;
            ++n;
        }
        return n;
    }
    // Sleeps until `count` results at the front are finished (or all there are); the workers
    // wake this thread only then. The run is stopped only by this thread, so it never needs
    // waking for that.
    void waitForReady(std::unique_lock<std::mutex> &lock, int count)
    {
        mWanted = count;
        mResultReady.wait(lock, [&] { return readyAtFront() >= std::min(count, int(mSlots.size())); });
        mWanted = 0;
    }
    // Hands back up to `most` of the results at the front that are ready, taken out together
    // and delivered with the lock let go. False when the front one is still running.
    bool deliverReady(std::unique_lock<std::mutex> &lock, int most)
    {
        std::vector<Result> ready;
        while (int(ready.size()) < most && !mSlots.empty() && mSlots.front().result) {
            ready.push_back(std::move(*mSlots.front().result));
            mSlots.pop_front();
        }
        if (ready.empty())
            return false;
        lock.unlock();
        for (Result &result : ready)
            handBack(std::move(result));
        lock.lock();
        if (mStopped)
            dropQueued();
        return true;
    }

    // Under the lock: work not yet started is forgotten, results not yet handed back are let
    // go; pieces running now finish and are discarded when they end.
    void dropQueued()
    {
        std::erase_if(mSlots, [](const Slot &s) { return !s.taken || s.result; });
        mStopped = true;
        mResultReady.notify_all();
    }

    void workLoop(std::stop_token stop)
    {
        std::unique_lock lock(mMutex);
        while (true) {
            Slot *slot = nullptr;
            ++mIdleWorkers;
            mWorkReady.wait(lock, stop, [&] {
                for (Slot &s : mSlots) {
                    if (!s.taken) {
                        slot = &s;
                        return true;
                    }
                }
                return false;
            });
            --mIdleWorkers;
            if (!slot)
                return; // asked to stop
            slot->taken = true;
            const unsigned long long seq = slot->seq;
            Work work = std::move(slot->work);
            lock.unlock();
            Result result = work();
            lock.lock();
            // The slot is found again by its number: a stopped run may have dropped the
            // slots around it, moving it.
            const auto it = std::find_if(mSlots.begin(), mSlots.end(),
                                         [seq](const Slot &s) { return s.seq == seq; });
            if (it != mSlots.end())
                it->result.emplace(std::move(result));
            if (mWanted > 0 && readyAtFront() >= std::min(mWanted, int(mSlots.size())))
                mResultReady.notify_one();
        }
    }

    Deliver mDeliver;
    const int mLimit;
    std::mutex mMutex;
    std::condition_variable_any mWorkReady;
    std::condition_variable mResultReady;
    std::deque<Slot> mSlots; // in the order given; the front is handed back next
    int mWanted = 0; // results at the front the giving thread waits for; 0: it does not wait
    int mIdleWorkers = 0; // workers waiting for work: only then does a new piece wake one
    unsigned long long mNextSeq = 0;
    bool mStopped = false;
    std::vector<std::jthread> mThreads; // last: joined before the members above go
};

} // namespace lumora
