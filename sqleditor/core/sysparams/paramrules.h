#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the system parameters (MIVO_UTIL.SISTEMSKI_PARAMETRI) apart from any window: which values a
// definition asks for, whether a value fits its definition, and what copying a master definition to a
// partner does.
namespace sysparams {

// The partner that holds the master definitions.
inline constexpr const char* kSetupPartner = "SETUP";

// The value fields a definition's entry text asks for: "1", "2", "3" for the values, "M" for the memo.
struct ValueFields {
    bool value1 = false;
    bool value2 = false;
    bool value3 = false;
    bool memo = false;
};
ValueFields valueFields(const QString& entryDefinition);

// The messages a value earns against its definition: none when it fits. Type "N" asks for an integer, "D"
// for a date in `dateFormat` (a Qt date format; days and months may be written with one digit); any other
// type for nothing. Allowed values are separated by ","; blanks around each are no part of it, and none
// means any value. An empty value always fits.
QStringList checkValue(const QString& value, const QString& type, const QString& allowed, const QString& dateFormat);

// The part of a definition that is copied to a partner.
struct Definition {
    QString type;
    QString allowed;
    QString entry;
    friend bool operator==(const Definition&, const Definition&) = default;
};

enum class CopyAction { Insert, Update, Nothing };
// What copying the master definition does to the partner's row of the same name (none when it has none).
CopyAction copyAction(const Definition& master, const std::optional<Definition>& partner);

} // namespace sysparams
