#pragma once

#include <QList>
#include <QPointer>

// A listener keeps its connections as guarded pointers; these give the ones still there,
// oldest first, and the newest of them (null when none is left).
template <typename T> QList<T *> liveConnections(const QList<QPointer<T>> &all)
{
    QList<T *> out;
    for (const QPointer<T> &c : all)
        if (c)
            out.append(c);
    return out;
}

template <typename T> T *lastLiveConnection(const QList<QPointer<T>> &all)
{
    for (int i = all.size() - 1; i >= 0; --i)
        if (all.at(i))
            return all.at(i);
    return nullptr;
}
