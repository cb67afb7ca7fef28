/*
 * Builds a pass-through SQLite VFS that forwards every call to the VFS below it. For a main
 * database file opened for reading and writing whose full name matches a watched entry, each
 * successful write is also copied into that file's State. State keeps the unbroken run of bytes
 * from the start of the file: a write at the current end is appended to a piece, a write further
 * on waits in an ordered map until the gap closes, and an overwrite, overlap, shortening or
 * overrun spoils the result. Full pieces are queued, up to a byte cap, for a worker thread that
 * feeds the consumer. vfsName() registers the layer once, the constructor adds its State to a weak
 * global list that layerOpen searches, and finish() ends the watch, flushes, joins the worker and
 * returns the byte count or -1.
 */
#include "platform/db/DigestingFileLayer.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lumora::db {

namespace {

// The bytes handed on are gathered into pieces of this size for the consumer's thread, and at
// most this much waits for it (the engine waits when the consumer falls behind).
constexpr qsizetype kPieceBytes = 1 << 20;
// With 1 MiB pieces, send() blocks the writing thread once 8 MiB are queued. The check comes
// before adding, so a piece may still enter at 7.5 MiB and take the total past the limit.
constexpr qint64 kWaitingLimit = 8LL * kPieceBytes;

// The name this VFS is registered under. When the engine encrypts, the cipher VFS stacked on this
// one is found by kCipherPrefix followed by this name.
constexpr char kLayerName[] = "lumora-digest";
// The engine's encrypting layer is a VFS named by this prefix and the VFS it stacks on.
constexpr char kCipherPrefix[] = "multipleciphers-";

} // namespace

// Shared by the watching object, the global list (weakly), the one open LayerFile that follows the
// file (strongly) and the worker (by raw pointer, joined in finish()). `mutex` guards what the
// writing threads change; `queueMutex` guards only the hand-over to the worker.
struct DigestingFileLayer::State {
    // watchedFile() compares this byte for byte with the name given to xOpen, so it is built with
    // the VFS's own xFullPathname (engineName).
    QByteArray name; // the file's full name, as the engine names it to its file layer
    qint64 aheadLimit = kAheadLimit;
    Consumer consumer;

    // Everything the engine's writes touch.
    std::mutex mutex;
    Counts counts;
    // Cleared by the first finish(). After that, opens, truncates and successful writes are no
    // longer followed.
    bool watching = true;
    // Set from the first watched open until its close. finish() treats a file that is still open
    // as incomplete.
    bool openNow = false;
    // Ordered by offset, so begin() is always the lowest kept write, which is the only one
    // drainAhead() can join next.
    std::map<qint64, QByteArray> ahead; // writes beyond the bytes handed on, by offset
    qint64 aheadBytes = 0;
    // Bytes already counted in bytesOn but not yet queued. They are sent once the piece reaches
    // kPieceBytes, or by finish().
    QByteArray piece;

    // The hand-over to the consumer's thread.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<QByteArray> queue;
    // The sum of the sizes in `queue`. send() waits while it is at or above kWaitingLimit, and
    // run() lowers it as it pops.
    qint64 queuedBytes = 0;
    // Set by finish(). run() returns only when this is set and the queue is empty, so pieces
    // already queued are still taken.
    bool ending = false;
    // Atomic because run() reads it outside both mutexes. Once set, the worker keeps emptying the
    // queue, so send() is not left waiting, but it stops calling the consumer.
    std::atomic<bool> discard{false};
    std::thread worker;

    // Marks the watch unusable for good and drops every byte not yet queued. bytesOn keeps its
    // value, so counts() still shows how far the watch got.
    void spoil()
    {
        counts.usable = false;
        ahead.clear();
        aheadBytes = 0;
        piece.clear();
        discard = true;
    }

    // Called while holding `mutex`. If the worker falls behind, the engine's write therefore waits
    // here, and other users of this State's `mutex` wait with it.
    void send(QByteArray bytes)
    {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [&] { return queuedBytes < kWaitingLimit; });
        queuedBytes += bytes.size();
        queue.push_back(std::move(bytes));
        queueChanged.notify_all();
    }

    // bytesOn advances at once, even though the bytes may sit in `piece`. Example: with bytesOn at
    // 4096, a 4096-byte write makes it 8192, and the next in-order write must start at 8192. After
    // a send the piece is rebuilt with 1 MiB + 64 KiB reserved, so the append that crosses the
    // limit rarely reallocates.
    void handOn(const char *bytes, qint64 size)
    {
        counts.bytesOn += size;
        piece.append(bytes, size);
        if (piece.size() >= kPieceBytes) {
            send(std::move(piece));
            piece = QByteArray();
            piece.reserve(kPieceBytes + 64 * 1024);
        }
    }

    // Writes kept ahead that now follow on.
    void drainAhead()
    {
        // Example: bytesOn is 8192 and a write of 4096 bytes is kept at 8192; it is handed on and
        // bytesOn becomes 12288. A write kept at 10000, found once an in-order write has already
        // carried bytesOn to 12288, spoils instead.
        while (!ahead.empty() && ahead.begin()->first <= counts.bytesOn) {
            if (ahead.begin()->first < counts.bytesOn) {
                // Bytes handed on already lie under a kept write.
                spoil();
                return;
            }
            // The bytes are moved out before erase() destroys the map entry. aheadBytes drops so
            // that the limit frees up again.
            const QByteArray kept = std::move(ahead.begin()->second);
            ahead.erase(ahead.begin());
            aheadBytes -= kept.size();
            handOn(kept.constData(), kept.size());
        }
    }

    void wrote(const char *bytes, qint64 size, qint64 offset)
    {
        // Every write is counted, even after the watch is spoiled or ended. Only usable, active
        // watches go on to dispatch by offset.
        ++counts.writes;
        if (!counts.usable || !watching)
            return;
        // A write below bytesOn changes bytes the consumer already has or will get, and these
        // cannot be taken back.
        if (offset < counts.bytesOn) {
            spoil();
        } else if (offset == counts.bytesOn) {
            handOn(bytes, size);
            // An in-order write may have closed the gap before the lowest kept write, so the map
            // is checked after each one.
            drainAhead();
        } else {
            ++counts.writesAhead;
            keepAhead(bytes, size, offset);
        }
    }

    void keepAhead(const char *bytes, qint64 size, qint64 offset)
    {
        // lower_bound gives the first kept write at or after `offset`. The entry before it is the
        // only earlier one that could reach into this range.
        auto next = ahead.lower_bound(offset);
        // The same range written again before it was handed on: the later bytes count.
        if (next != ahead.end() && next->first == offset && next->second.size() == size) {
            next->second = QByteArray(bytes, size);
            return;
        }
        // A kept write at the same offset but of another size falls through to here. Because it
        // starts before offset + size, it counts as an overlap and spoils.
        const bool overlapsNext = next != ahead.end() && next->first < offset + size;
        const bool overlapsPrevious =
            next != ahead.begin() && std::prev(next)->first + std::prev(next)->second.size() > offset;
        // With the default 16 MiB limit, a 4096-byte write arriving when 16 MiB − 2048 bytes are
        // already kept spoils the watch rather than being kept.
        if (overlapsNext || overlapsPrevious || aheadBytes + size > aheadLimit) {
            spoil();
            return;
        }
        ahead.emplace(offset, QByteArray(bytes, size));
        aheadBytes += size;
    }

    void truncated(qint64 size)
    {
        // `end` is the furthest byte seen, whether handed on or kept. Example: bytesOn is 8192 and
        // 4096 bytes are kept at 12288, so end is 16384; a truncate to 16384 passes, and a
        // truncate to 12288 spoils.
        const qint64 end = ahead.empty() ? counts.bytesOn
                                         : std::max(counts.bytesOn, ahead.rbegin()->first
                                                                        + ahead.rbegin()->second.size());
        if (watching && size < end)
            spoil();
    }

    void run()
    {
        // Pops one piece at a time and wakes any waiting send() after each pop. It calls the
        // consumer outside the lock so the engine can queue more in the meantime.
        for (;;) {
            QByteArray bytes;
            {
                std::unique_lock lock(queueMutex);
                queueChanged.wait(lock, [&] { return !queue.empty() || ending; });
                if (queue.empty())
                    return;
                bytes = std::move(queue.front());
                queue.pop_front();
                queuedBytes -= bytes.size();
                queueChanged.notify_all();
            }
            // `discard` is checked for each piece. A spoil stops further calls to the consumer,
            // but a call already under way runs to its end.
            if (!discard)
                consumer(bytes);
        }
    }
};

namespace {

// The watched files by name. The engine's file layers may open files on any thread.
std::mutex gWatchedMutex;
// Held weakly so the list does not keep a destroyed watch alive. The constructor and destructor
// remove expired entries.
std::vector<std::weak_ptr<DigestingFileLayer::State>> gWatched;

// Returns a strong reference, so the state outlives its watcher for as long as an open file holds
// it.
std::shared_ptr<DigestingFileLayer::State> watchedFile(const char *name)
{
    std::lock_guard lock(gWatchedMutex);
    for (const auto &weak : gWatched) {
        auto state = weak.lock();
        if (state && state->name == name)
            return state;
    }
    return {};
}

// Set by registerLayer(). Every forwarding function below calls through it.
sqlite3_vfs *gBelow = nullptr; // the VFS this layer passes everything on to
sqlite3_vfs gLayer;

// The engine gives each file one block of szOsFile bytes: this header, followed by the file of the
// VFS below, which `below` points at (layerFile + 1). `base` comes first so that the engine's
// sqlite3_file pointer casts back to this struct.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file *below;
    // The state of the watched file this is, when opened for writing; null otherwise.
    std::shared_ptr<DigestingFileLayer::State> *watched;
};

sqlite3_file *below(sqlite3_file *file)
{
    return reinterpret_cast<LayerFile *>(file)->below;
}

DigestingFileLayer::State *watchOf(sqlite3_file *file)
{
    auto *watched = reinterpret_cast<LayerFile *>(file)->watched;
    return watched ? watched->get() : nullptr;
}

// The file below is closed first; then the open ends and this file's strong reference is dropped.
// counts.opens is not lowered, so a later open for writing still spoils the watch.
int layerClose(sqlite3_file *file)
{
    auto *layerFile = reinterpret_cast<LayerFile *>(file);
    const int rc = layerFile->below->pMethods->xClose(layerFile->below);
    if (layerFile->watched) {
        DigestingFileLayer::State &state = **layerFile->watched;
        {
            std::lock_guard lock(state.mutex);
            state.openNow = false;
        }
        delete layerFile->watched;
        layerFile->watched = nullptr;
    }
    return rc;
}

int layerRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return below(file)->pMethods->xRead(below(file), buffer, amount, offset);
}

int layerWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    // The write goes to the file below first. Only a successful write is followed; a failed one
    // spoils the watch, even after finish() has begun.
    const int rc = below(file)->pMethods->xWrite(below(file), buffer, amount, offset);
    if (DigestingFileLayer::State *state = watchOf(file)) {
        std::lock_guard lock(state->mutex);
        if (rc == SQLITE_OK)
            state->wrote(static_cast<const char *>(buffer), amount, offset);
        else
            state->spoil();
    }
    return rc;
}

int layerTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    // The truncate is judged before it is passed on, whatever its outcome below.
    if (DigestingFileLayer::State *state = watchOf(file)) {
        std::lock_guard lock(state->mutex);
        state->truncated(size);
    }
    return below(file)->pMethods->xTruncate(below(file), size);
}

// The remaining file methods pass straight through to the file below.
int layerSync(sqlite3_file *file, int flags)
{
    return below(file)->pMethods->xSync(below(file), flags);
}

int layerFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return below(file)->pMethods->xFileSize(below(file), size);
}

int layerLock(sqlite3_file *file, int level)
{
    return below(file)->pMethods->xLock(below(file), level);
}

int layerUnlock(sqlite3_file *file, int level)
{
    return below(file)->pMethods->xUnlock(below(file), level);
}

int layerCheckReservedLock(sqlite3_file *file, int *result)
{
    return below(file)->pMethods->xCheckReservedLock(below(file), result);
}

int layerFileControl(sqlite3_file *file, int op, void *argument)
{
    return below(file)->pMethods->xFileControl(below(file), op, argument);
}

int layerSectorSize(sqlite3_file *file)
{
    return below(file)->pMethods->xSectorSize(below(file));
}

int layerDeviceCharacteristics(sqlite3_file *file)
{
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}

int layerShmMap(sqlite3_file *file, int page, int pageSize, int extend, void volatile **memory)
{
    return below(file)->pMethods->xShmMap(below(file), page, pageSize, extend, memory);
}

int layerShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return below(file)->pMethods->xShmLock(below(file), offset, n, flags);
}

void layerShmBarrier(sqlite3_file *file)
{
    below(file)->pMethods->xShmBarrier(below(file));
}

int layerShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return below(file)->pMethods->xShmUnmap(below(file), deleteFlag);
}

int layerFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return below(file)->pMethods->xFetch(below(file), offset, amount, pointer);
}

int layerUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return below(file)->pMethods->xUnfetch(below(file), offset, pointer);
}

// One table of methods per version of the file below, so that the engine asks this layer only
// for what the file below can do.
sqlite3_io_methods methodsOfVersion(int version)
{
    // Zero-initialised, so a version 1 table leaves the shared-memory and fetch entries null.
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = layerClose;
    methods.xRead = layerRead;
    methods.xWrite = layerWrite;
    methods.xTruncate = layerTruncate;
    methods.xSync = layerSync;
    methods.xFileSize = layerFileSize;
    methods.xLock = layerLock;
    methods.xUnlock = layerUnlock;
    methods.xCheckReservedLock = layerCheckReservedLock;
    methods.xFileControl = layerFileControl;
    methods.xSectorSize = layerSectorSize;
    methods.xDeviceCharacteristics = layerDeviceCharacteristics;
    if (version >= 2) {
        methods.xShmMap = layerShmMap;
        methods.xShmLock = layerShmLock;
        methods.xShmBarrier = layerShmBarrier;
        methods.xShmUnmap = layerShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = layerFetch;
        methods.xUnfetch = layerUnfetch;
    }
    return methods;
}

// Built once at static initialisation. layerOpen picks an entry by the version of the file below,
// clamped to 1–3; for example, version 3 gets gMethods[2].
const sqlite3_io_methods gMethods[3] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

int layerOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *layerFile = reinterpret_cast<LayerFile *>(file);
    layerFile->below = reinterpret_cast<sqlite3_file *>(layerFile + 1);
    layerFile->watched = nullptr;
    // pMethods stays null until the open below yields methods. SQLite does not call xClose on a
    // file whose xOpen left it null.
    file->pMethods = nullptr;
    const int rc = gBelow->xOpen(gBelow, name, layerFile->below, flags, outFlags);
    const sqlite3_io_methods *belowMethods = layerFile->below->pMethods;
    if (!belowMethods)
        return rc;
    const int version = std::clamp(belowMethods->iVersion, 1, 3);
    file->pMethods = &gMethods[version - 1];
    // Only successful, named opens of a main database for reading and writing are watched.
    // Journals, temporary files and read-only opens pass through unwatched.
    if (rc != SQLITE_OK || !name || !(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READWRITE))
        return rc;
    if (auto state = watchedFile(name)) {
        std::lock_guard lock(state->mutex);
        // Each read-write open counts while the watch is active. Only the first open gets the
        // state; any later one spoils the watch.
        if (state->watching && ++state->counts.opens == 1) {
            state->openNow = true;
            // LayerFile lives in raw engine memory and is never constructed, so the strong
            // reference is heap-allocated; layerClose deletes it.
            layerFile->watched = new std::shared_ptr<DigestingFileLayer::State>(std::move(state));
        } else if (state->watching) {
            // Opened for writing again: what it writes now goes unseen.
            state->spoil();
        }
    }
    return rc;
}

// The VFS-level methods forward to gBelow unchanged.
int layerDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return gBelow->xDelete(gBelow, name, syncDir);
}

int layerAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return gBelow->xAccess(gBelow, name, flags, result);
}

int layerFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return gBelow->xFullPathname(gBelow, name, size, out);
}

int layerRandomness(sqlite3_vfs *, int size, char *out)
{
    return gBelow->xRandomness(gBelow, size, out);
}

int layerSleep(sqlite3_vfs *, int microseconds)
{
    return gBelow->xSleep(gBelow, microseconds);
}

int layerCurrentTime(sqlite3_vfs *, double *now)
{
    return gBelow->xCurrentTime(gBelow, now);
}

int layerGetLastError(sqlite3_vfs *, int size, char *out)
{
    // xGetLastError may be missing below, and 0 is returned then.
    return gBelow->xGetLastError ? gBelow->xGetLastError(gBelow, size, out) : 0;
}

int layerCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return gBelow->xCurrentTimeInt64(gBelow, now);
}

// Registers the layer on the VFS below the engine's encryption, and the engine's encryption
// on top of it; returns the name of the top, or null.
const char *registerLayer()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return nullptr;
    // The current default VFS. When its name starts with kCipherPrefix, the rest of the name is
    // the VFS it stacks on; "multipleciphers-X" leads to "X".
    sqlite3_vfs *top = sqlite3_vfs_find(nullptr);
    if (!top)
        return nullptr;
    const bool encrypting = std::strncmp(top->zName, kCipherPrefix, sizeof kCipherPrefix - 1) == 0;
    gBelow = encrypting ? sqlite3_vfs_find(top->zName + sizeof kCipherPrefix - 1) : top;
    // Version 2 is required because gLayer forwards xCurrentTimeInt64, a version 2 member.
    if (!gBelow || gBelow->iVersion < 2)
        return nullptr;
    gLayer = sqlite3_vfs{};
    gLayer.iVersion = 2;
    // Room for the header and the file below, both in the one block the engine allocates.
    gLayer.szOsFile = int(sizeof(LayerFile)) + gBelow->szOsFile;
    gLayer.mxPathname = gBelow->mxPathname;
    gLayer.zName = kLayerName;
    gLayer.xOpen = layerOpen;
    gLayer.xDelete = layerDelete;
    gLayer.xAccess = layerAccess;
    gLayer.xFullPathname = layerFullPathname;
    gLayer.xRandomness = layerRandomness;
    gLayer.xSleep = layerSleep;
    gLayer.xCurrentTime = layerCurrentTime;
    gLayer.xGetLastError = layerGetLastError;
    gLayer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    // Registered without making it the default, so connections reach it only by name.
    if (sqlite3_vfs_register(&gLayer, 0) != SQLITE_OK)
        return nullptr;
#ifdef LUMORA_SQLITE3MC
    if (encrypting) {
        // The encryption finds a file's key through the VFS of the connection that opened it:
        // a connection must be opened on this stack to write encrypted files through it.
        const QByteArray cipherName = QByteArray(kCipherPrefix) + kLayerName;
        // A cipher VFS is created on top of this layer and then looked up by the prefix followed
        // by the layer's name.
        if (sqlite3mc_vfs_create(kLayerName, 0) != SQLITE_OK)
            return nullptr;
        sqlite3_vfs *stacked = sqlite3_vfs_find(cipherName.constData());
        return stacked ? stacked->zName : nullptr;
    }
#endif
    // With an encrypting default but no cipher support built in, returning gLayer's name would
    // open files through a stack without the encryption, so null is returned.
    return encrypting ? nullptr : gLayer.zName;
}

// The full name the engine gives its file layer for `path`.
QByteArray engineName(const QString &path)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (!gBelow)
        return native;
    // The zero-filled buffer of mxPathname + 1 keeps the result terminated. On failure the
    // absolute native name is used instead.
    std::vector<char> out(size_t(gBelow->mxPathname) + 1, '\0');
    if (gBelow->xFullPathname(gBelow, native.constData(), gBelow->mxPathname + 1, out.data()) != SQLITE_OK)
        return native;
    return QByteArray(out.data());
}

} // namespace

const char *DigestingFileLayer::vfsName()
{
    // A function-local static, so registration runs once even when called from several threads,
    // and a null result is kept as well.
    static const char *const name = registerLayer();
    return name;
}

DigestingFileLayer::DigestingFileLayer(const QString &path, Consumer consumer, qint64 aheadLimit)
    : mState(std::make_shared<State>())
{
    // Registration must come first, because engineName() relies on gBelow.
    vfsName();
    mState->name = engineName(path);
    mState->aheadLimit = aheadLimit;
    mState->consumer = std::move(consumer);
    mState->piece.reserve(kPieceBytes + 64 * 1024);
    try {
        // The thread gets a raw pointer; finish(), which the destructor calls, joins it before
        // mState can go.
        mState->worker = std::thread([state = mState.get()] { state->run(); });
    } catch (const std::system_error &) {
        // No thread for the digest: the file is written all the same, and its digest read.
        mState->spoil();
    }
    // Under gWatchedMutex, so layerOpen cannot search the list while it changes.
    std::lock_guard lock(gWatchedMutex);
    std::erase_if(gWatched, [](const std::weak_ptr<State> &weak) { return weak.expired(); });
    for (const auto &weak : gWatched) {
        // Two watches of one file cannot both see all of it.
        if (auto other = weak.lock(); other && other->name == mState->name) {
            std::lock_guard otherLock(other->mutex);
            other->spoil();
            mState->spoil();
        }
    }
    gWatched.push_back(mState);
}

DigestingFileLayer::~DigestingFileLayer()
{
    // finish() runs first, so the worker has stopped before the state can be released. Then this
    // watch and any expired entries leave the list.
    finish();
    std::lock_guard lock(gWatchedMutex);
    std::erase_if(gWatched, [&](const std::weak_ptr<State> &weak) {
        auto state = weak.lock();
        return !state || state == mState;
    });
}

qint64 DigestingFileLayer::finish()
{
    State &state = *mState;
    bool usable = false;
    {
        std::lock_guard lock(state.mutex);
        // Only the first call does this. Later calls go straight to the join, which is skipped
        // once done, and to the result.
        if (state.watching) {
            state.watching = false;
            // A gap never filled, or a file still open (it may be written yet), is no whole file.
            if (!state.ahead.empty() || state.openNow || state.counts.opens != 1)
                state.spoil();
            if (!state.piece.isEmpty())
                state.send(std::move(state.piece));
            state.piece = QByteArray();
        }
        // The result needs usable both before the join and after it. A failed write through a file
        // still open can spoil the watch in between.
        usable = state.counts.usable;
    }
    if (state.worker.joinable()) {
        {
            std::lock_guard lock(state.queueMutex);
            state.ending = true;
        }
        state.queueChanged.notify_all();
        state.worker.join();
    }
    std::lock_guard lock(state.mutex);
    return usable && state.counts.usable ? state.counts.bytesOn : -1;
}

DigestingFileLayer::Counts DigestingFileLayer::counts() const
{
    // Returns a copy taken under the lock, so the numbers belong together.
    std::lock_guard lock(mState->mutex);
    return mState->counts;
}

} // namespace lumora::db
