#pragma once

#include "runtime/KxCore2Global.h"

// A page of a paged request: which page (one-based), how many rows a page holds, and how many
// rows there are in all.
class KXCORE2_EXPORT CPageable
{
public:
    CPageable() = default;
    CPageable &operator=(const CPageable &other) = default;
    ~CPageable() = default;

    int getPageNumber() const { return m_nPageNumber; }
    void setPageNumber(int number) { m_nPageNumber = number; }
    int getPageSize() const { return m_nPageSize; }
    void setPageSize(int size) { m_nPageSize = size; }
    int getCount() const { return m_nCount; }
    void setCount(int count) { m_nCount = count; }

private:
    int m_nPageNumber = 1;
    int m_nPageSize = 20;
    int m_nCount = 0;
};
