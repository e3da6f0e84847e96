#pragma once

#include "directory/org/IDirectoryHost.h"

#include <QString>

// The language switch of a person, a directory user or a card alike: with the English forms
// chosen, the department and position names take theirs when they have one; whatever the
// language, a name with another English name becomes "name(English name)".
template <class Person> void switchPersonLanguage(Person &person)
{
    if (kxdir::englishNames()) {
        if (!person.departmentnameEn().isEmpty())
            person.setDepartmentname(person.departmentnameEn());
        if (!person.positionnameEn().isEmpty())
            person.setPositionname(person.positionnameEn());
    }
    if (!person.en().isEmpty() && person.en() != person.cn())
        person.setCn(person.cn() + QLatin1Char('(') + person.en() + QLatin1Char(')'));
}
