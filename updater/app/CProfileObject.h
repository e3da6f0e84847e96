#pragma once

#include "updater/skin/CXmlObject.h"

// An element of a language profile: an element object with one more pointer, which stays null.
class CProfileObject : public CXmlObject
{
public:
    CProfileObject() = default;

protected:
    ~CProfileObject() override = default;

    void *m_reserved = nullptr;
};
