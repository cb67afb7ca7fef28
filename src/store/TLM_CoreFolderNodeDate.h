#pragma once

#include "store/TLM_CustomNodeDate.h"

namespace lumora {

// A template-library folder (template-administrator mode): one row of the library's tree table.
class TLM_CoreFolderNodeDate : public TLM_CustomNodeDate
{
public:
    using TLM_CustomNodeDate::TLM_CustomNodeDate;

    bool insertToTable() override;
};

} // namespace lumora
