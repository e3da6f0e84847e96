#pragma once

#include "runtime/CIniFile.h"
#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// How a setting is held in its file.
enum class SettingKind {
    Text, // the text as it is
    Bool, // "true" or "false"
    Flag, // 1 or 0 (the bools of some groups of earlier files)
    Int, // decimal
    Hex64, // 16 upper-case hexadecimal digits; read with or without "0x"
    HexBytes, // upper-case hexadecimal digits, two per byte
    Code, // keys with rules of their own, read and written by the owner's code
};

// When a value read from the file replaces the member.
enum class SettingTake {
    Always, // a missing key reads as false, 0 or empty text, or as the field's missing value
    IfPresent, // a missing key keeps the member
    IfNotEmpty, // an empty or missing text keeps the member
    IfPositive, // a number of 0 or less keeps the member
};

// One key of a settings file and the rules it is read and written by, apart from the member
// that holds it (see CSettingsTable).
class KXCORE2_EXPORT CSettingField
{
public:
    // Accepts the text of a key before it is converted; a rejected text keeps the member.
    using Check = bool (*)(const QString &text);
    using DefaultFunction = QVariant (*)();

    const QString &group() const { return m_group; }
    const QString &key() const { return m_key; }
    SettingKind kind() const { return m_kind; }
    SettingTake take() const { return m_take; }
    bool isCode() const { return m_kind == SettingKind::Code; }
    // Put in place by the owner's constructor only, not by a reset before each load.
    bool isConstructionOnly() const { return m_constructionOnly; }
    QVariant defaultValue() const { return m_defaultFunction ? m_defaultFunction() : m_default; }

    // The value the key gives, or false when the member keeps what it holds. A rejected text is
    // named by key in the log, never shown: some keys are secrets.
    bool read(const CIniFile &ini, const char *logName, QVariant *value) const;
    void write(CIniFile &ini, const QVariant &value) const;

protected:
    CSettingField(const QString &group, const QString &key, SettingKind kind, QVariant def)
        : m_group(group)
        , m_key(key)
        , m_kind(kind)
        , m_default(std::move(def))
    {
    }

    QString m_group;
    QString m_key;
    SettingKind m_kind;
    SettingTake m_take = SettingTake::Always;
    QVariant m_default;
    DefaultFunction m_defaultFunction = nullptr;
    QVariant m_ifMissing;
    Check m_check = nullptr;
    const char *m_rejected = nullptr;
    bool m_constructionOnly = false;
};

// The keys of one settings file as one table: each row names its group, key, member, kind and
// default, so loading, saving and resetting walk the same rows and no key can be read without
// being written. Keys with rules of their own stay code, hooked into the table as Code rows at
// their place in the file. Groups are written in the order of the table, each closed with the
// "size=0" key that the settings class's array interface leaves in every group.
template <class Owner> class CSettingsTable
{
public:
    using LoadCode = void (Owner::*)(const CIniFile &);
    using SaveCode = void (Owner::*)(CIniFile &) const;
    // Construction puts every default in place; Init, the reset before each load, leaves the
    // construction-only rows as they are.
    enum class Reset { Construction, Init };

    class Field : public CSettingField
    {
    public:
        static Field text(const QString &group, const char *key, QString Owner::*member,
            const QString &def = QString())
        {
            return Field(group, key, SettingKind::Text, member, def);
        }
        static Field boolean(const QString &group, const char *key, bool Owner::*member, bool def)
        {
            return Field(group, key, SettingKind::Bool, member, def);
        }
        static Field flag(const QString &group, const char *key, bool Owner::*member, bool def)
        {
            return Field(group, key, SettingKind::Flag, member, def);
        }
        static Field number(const QString &group, const char *key, int Owner::*member, int def)
        {
            return Field(group, key, SettingKind::Int, member, def);
        }
        static Field hex64(
            const QString &group, const char *key, quint64 Owner::*member, quint64 def)
        {
            return Field(group, key, SettingKind::Hex64, member, QVariant::fromValue(def));
        }
        static Field hexBytes(
            const QString &group, const char *key, QByteArray Owner::*member, const QByteArray &def)
        {
            return Field(group, key, SettingKind::HexBytes, member, def);
        }
        // Either hook may be null (a key that is written only, for one).
        static Field code(const QString &group, LoadCode load, SaveCode save)
        {
            Field f(group, nullptr, SettingKind::Code, std::monostate(), QVariant());
            f.m_load = load;
            f.m_save = save;
            return f;
        }

        Field taken(SettingTake take) const { return with(&Field::m_take, take); }
        // The value a missing key gives under SettingTake::Always.
        Field ifMissing(const QVariant &value) const { return with(&Field::m_ifMissing, value); }
        // check may be null when the kind's own conversion is the check. rejected: the log's
        // words after the key ("must be ..."); null keeps silent.
        Field checked(Check check, const char *rejected) const
        {
            return with(&Field::m_check, check).with(&Field::m_rejected, rejected);
        }
        // A default that depends on the installation, taken at each reset.
        Field defaultFrom(DefaultFunction function) const
        {
            return with(&Field::m_defaultFunction, function);
        }
        Field constructionOnly() const { return with(&Field::m_constructionOnly, true); }

        // The member's value; invalid for a Code row.
        QVariant value(const Owner &owner) const
        {
            return std::visit(
                [&owner](auto member) -> QVariant {
                    if constexpr (std::is_same_v<decltype(member), std::monostate>)
                        return QVariant();
                    else
                        return QVariant::fromValue(owner.*member);
                },
                m_member);
        }
        void setValue(Owner &owner, const QVariant &value) const
        {
            std::visit(
                [&owner, &value](auto member) {
                    if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                        using T = std::decay_t<decltype(owner.*member)>;
                        owner.*member = value.value<T>();
                    }
                },
                m_member);
        }

        void load(Owner &owner, const CIniFile &ini, const char *logName) const
        {
            if (isCode()) {
                if (m_load)
                    (owner.*m_load)(ini);
                return;
            }
            QVariant v;
            if (read(ini, logName, &v))
                setValue(owner, v);
        }
        void save(const Owner &owner, CIniFile &ini) const
        {
            if (isCode()) {
                if (m_save)
                    (owner.*m_save)(ini);
                return;
            }
            write(ini, value(owner));
        }

    private:
        using Member = std::variant<std::monostate, QString Owner::*, bool Owner::*, int Owner::*,
            quint64 Owner::*, QByteArray Owner::*>;

        Field(const QString &group, const char *key, SettingKind kind, Member member, QVariant def)
            : CSettingField(group, QString::fromLatin1(key), kind, std::move(def))
            , m_member(member)
        {
        }

        template <class M, class V> Field with(M member, V value) const
        {
            Field f = *this;
            f.*member = value;
            return f;
        }

        Member m_member;
        LoadCode m_load = nullptr;
        SaveCode m_save = nullptr;
    };

    // logName: the start of the log lines about rejected values.
    CSettingsTable(const char *logName, std::vector<Field> fields)
        : m_logName(logName)
        , m_fields(std::move(fields))
    {
    }

    const std::vector<Field> &fields() const { return m_fields; }

    void load(Owner &owner, const CIniFile &ini) const
    {
        for (const Field &field : m_fields)
            field.load(owner, ini, m_logName);
    }

    void save(const Owner &owner, CIniFile &ini) const
    {
        const QString size = QStringLiteral("size");
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const Field &field = m_fields[i];
            field.save(owner, ini);
            if (i + 1 == m_fields.size() || m_fields[i + 1].group() != field.group())
                ini.setInt(field.group(), size, 0);
        }
    }

    void reset(Owner &owner, Reset which) const
    {
        for (const Field &field : m_fields) {
            if (!field.isCode() && (which == Reset::Construction || !field.isConstructionOnly()))
                field.setValue(owner, field.defaultValue());
        }
    }

private:
    const char *m_logName;
    std::vector<Field> m_fields;
};
