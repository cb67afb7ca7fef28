#pragma once

#include "store/TLM_CustomNodeDate.h"

namespace lumora {

// A project node without a document of its own (folders): one row of the project's tree table
// with its template, library sign, visibility, volume parents, volume marks and project.
class TLM_NotFileNodeDate : public TLM_CustomNodeDate
{
public:
    using TLM_CustomNodeDate::TLM_CustomNodeDate;

    // Writes the tree row. False when it was not written.
    bool insertToTable() override;

    int FModelID = 0;
    QString FModelSign;
    int Fishide = 0;
};

} // namespace lumora
