#pragma once

#include <QList>
#include <QString>

#include <memory>

// One queued question of the organisation model; the pool task owns it.
struct COrgQueryRequest
{
    std::unique_ptr<QString> text;
    std::unique_ptr<QList<QString>> list;
    int kind = 0;
    int modelId = 0;
    void *userParam = nullptr; // the asker's id, never dereferenced
};
