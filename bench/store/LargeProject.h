#pragma once

#include <QString>

namespace lumora::bench {

// A project of 5,000 tables in 250 folders holding about 50 MB of documents, made once per run
// in a scratch folder; empty when it cannot be made.
const QString &largeProject();

} // namespace lumora::bench
