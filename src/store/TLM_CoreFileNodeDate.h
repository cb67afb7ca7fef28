#pragma once

#include "store/TLM_CustomNodeDate.h"

namespace lumora {

// A template-library document made from a file (template-administrator mode): one row of the
// library's tree table with the file's bytes, stored as they are, as its document.
class TLM_CoreFileNodeDate : public TLM_CustomNodeDate
{
public:
    using TLM_CustomNodeDate::TLM_CustomNodeDate;

    // A missing file says "错误: <file>文件不存在!" and writes nothing; an unreadable or
    // oversized file writes nothing either. False when no row was written.
    bool insertToTable() override;

    QString FFileName; // the file whose bytes become the template document
};

} // namespace lumora
