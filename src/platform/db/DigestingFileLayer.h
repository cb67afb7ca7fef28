#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace lumora::db {

// A file layer under the database engine that hands the bytes of one database file, as the
// engine writes them, to a consumer (a digest), so that a file just written need not be read
// again to learn its digest.
//
// The layer is a VFS of its own, registered once beside the engine's and never made the
// default. It sits below the page encryption (the engine encrypts in a file layer of its own,
// which is stacked on top of this one), so what it sees are the bytes that land in the file.
// Every connection of the program is opened through it (Connection::open); files nobody
// watches pass straight through.
//
// An object of this class watches one file by name, from its construction to its destruction.
// The first time the engine opens that file as a database for writing, the layer follows its
// writes: a write that starts where the bytes handed on so far end goes on to the consumer at
// once; a write further ahead is kept (within `aheadLimit` bytes in all) until the gap before it
// is filled; a write over bytes already handed on, a shortened file, a second open for writing,
// or kept bytes past the limit make the result unusable. The consumer runs on a thread of its
// own, so the digest is taken while the engine goes on encrypting and writing.
class DigestingFileLayer
{
public:
    using Consumer = std::function<void(QByteArrayView)>;

    // What the layer saw of the watched file (for tests and diagnostics).
    struct Counts {
        int opens = 0;         // opens of the file as a database for writing
        int writes = 0;        // writes into it
        int writesAhead = 0;   // writes that landed ahead of the bytes handed on
        qint64 bytesOn = 0;    // bytes handed to the consumer
        bool usable = true;    // every byte went on once, in order
    };

    // The bytes kept for writes that land ahead, unless another limit is given.
    static constexpr qint64 kAheadLimit = 16LL * 1024 * 1024;

    // Watches `path` (made absolute); `consumer` is given the file's bytes in order.
    DigestingFileLayer(const QString &path, Consumer consumer, qint64 aheadLimit = kAheadLimit);
    ~DigestingFileLayer();
    DigestingFileLayer(const DigestingFileLayer &) = delete;
    DigestingFileLayer &operator=(const DigestingFileLayer &) = delete;

    // Ends the watch and waits until the consumer has had every byte handed on. Returns how
    // many bytes it was given when they are the whole file as written (opened once, every
    // write in order or its gap filled, the file closed again); -1 otherwise.
    qint64 finish();
    Counts counts() const;

    // The name of the layer's VFS for sqlite3_open_v2 (the engine's encryption on top of this
    // layer); null when it could not be registered, and then files open on the default.
    static const char *vfsName();

    struct State;

private:
    std::shared_ptr<State> mState;
};

} // namespace lumora::db
