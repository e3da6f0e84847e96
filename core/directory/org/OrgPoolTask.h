#pragma once

#include "runtime/CTask.h"

#include <memory>

// A pool task that owns its data: run hands the data to the work; a task the pool deletes
// unrun (it stopped first) frees the data with it.
template <class Data> class COrgPoolTask : public CTask
{
public:
    using Work = void (*)(std::unique_ptr<Data> data);

    COrgPoolTask(Work work, std::unique_ptr<Data> data)
        : m_work(work)
        , m_data(std::move(data))
    {
    }
    void run() override
    {
        if (m_data)
            m_work(std::move(m_data));
    }

private:
    Work m_work;
    std::unique_ptr<Data> m_data;
};
