#pragma once

#include <QString>

class QTextStream;

namespace lumora::store::server {

// `lumora --server-init CONNINFO`: creates the server layout (ServerLayout::init) in the
// database the connection string names. Prints what it did on `out`, a message on `err` when it
// could not; returns the exit code: 0 done (also when the layout was there already), 1 when the
// connection string cannot be read, the server cannot be reached or refuses, or the layout is of
// another version.
class ServerInitCommand
{
public:
    static int run(const QString &conninfo, QTextStream &out, QTextStream &err);
};

} // namespace lumora::store::server
