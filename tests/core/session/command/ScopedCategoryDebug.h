#pragma once

// Turns the debug output of one logging category on while it lives ("kx.command" is at info
// level by default), on top of whatever filter is installed, and puts that filter back after.

#include <QByteArray>
#include <QLoggingCategory>

namespace kxtest {

class ScopedCategoryDebug
{
public:
    explicit ScopedCategoryDebug(const char *category)
    {
        s_name = category;
        s_previous = QLoggingCategory::installFilter(&filter);
    }
    ~ScopedCategoryDebug()
    {
        QLoggingCategory::installFilter(s_previous);
        s_name = nullptr;
    }
    ScopedCategoryDebug(const ScopedCategoryDebug &) = delete;
    ScopedCategoryDebug &operator=(const ScopedCategoryDebug &) = delete;

private:
    static void filter(QLoggingCategory *category)
    {
        if (s_previous)
            s_previous(category);
        if (s_name && qstrcmp(category->categoryName(), s_name) == 0)
            category->setEnabled(QtDebugMsg, true);
    }

    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
    static inline const char *s_name = nullptr;
};

} // namespace kxtest
