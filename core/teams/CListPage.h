#pragma once

#include "runtime/KxCore2Global.h"

#include <cstdint>

// The page of a list command. It adds two members to its owner's object: "pageno", one-based
// on the wire, and "pagesize". Handlers are asked for one-based pages and store page - 1.
class KXCORE2_EXPORT CListPage
{
public:
    int32_t getPageIndex() const { return m_nPageIndex; }
    void setPageIndex(int32_t index) { m_nPageIndex = index; }
    int32_t getPageSize() const { return m_nPageSize; }
    void setPageSize(int32_t size) { m_nPageSize = size; }

    // Walked by the owner's field list (teams/TeamJsonFields.h).
    template <typename F> void fields(F &f)
    {
        f.pageIndex("pageno", m_nPageIndex);
        f.integer("pagesize", m_nPageSize);
    }

private:
    int32_t m_nPageIndex = 0;
    int32_t m_nPageSize = 10;
};
