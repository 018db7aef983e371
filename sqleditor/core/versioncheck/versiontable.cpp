#include "sqleditor/core/versioncheck/versiontable.h"

namespace {

const QString kMarker = QStringLiteral("MIVO_VERSION");

QString key(const QString& type, const QString& name)
{
    return type + u'\n' + name;
}

} // namespace

QStringList typeList(const QString& types)
{
    QStringList list;
    for (const QString& item : types.split(u',')) {
        const QString type = item.trimmed();
        if (!type.isEmpty())
            list.append(type);
    }
    return list;
}

QString versionFromSourceLine(const QString& line)
{
    const qsizetype quote = line.indexOf(QStringLiteral("'V"));
    QString version = line.mid(quote < 0 ? 0 : quote + 1, 6);
    for (qsizetype i = 0; i < version.size(); ++i) {
        if (version.at(i) == u'\n' || version.at(i) == u'\r') {
            version.truncate(i);
            break;
        }
    }
    return version;
}

QString versionFromTriggerBody(const QString& body)
{
    const qsizetype marker = body.indexOf(kMarker);
    return marker < 0 ? QString() : versionFromSourceLine(body.mid(marker, 50));
}

VersionTable::VersionTable(const QString& types)
    : m_types(typeList(types))
{
}

void VersionTable::addObject(const QString& type, const QString& name, const QString& timestamp)
{
    if (!listed(type))
        return;
    const QString k = key(type, name);
    if (m_index.contains(k))
        return;
    m_index.insert(k, int(m_entries.size()));
    m_entries.append({type, name, kNoVersion, timestamp, false});
}

int VersionTable::find(const QString& type, const QString& name) const
{
    return m_index.value(key(type, name), -1);
}

void VersionTable::addSourceLine(const QString& type, const QString& name, const QString& text)
{
    const int entry = find(type, name);
    if (entry >= 0)
        m_entries[entry].version = versionFromSourceLine(text);
}

void VersionTable::addTrigger(const QString& name, const QString& body)
{
    const int entry = find(QStringLiteral("TRIGGER"), name);
    if (entry >= 0 && body.contains(kMarker))
        m_entries[entry].version = versionFromTriggerBody(body);
}

QList<VersionLine> VersionTable::fileLines() const
{
    QList<VersionLine> lines;
    lines.reserve(m_entries.size());
    for (const VersionEntry& entry : m_entries)
        lines.append({entry.type, entry.name, entry.version, entry.timestamp});
    return lines;
}

QList<VersionRow> compareVersions(VersionTable& table, const VersionFile& file, bool compareTimestamp,
                                  const VersionCompareTexts& texts)
{
    QList<VersionRow> rows;
    for (const BadVersionLine& bad : file.bad)
        rows.append({QString(), bad.text, QStringLiteral("#%1").arg(bad.line), texts.unreadableLine.arg(bad.reason)});
    for (const VersionLine& line : file.lines) {
        if (!table.listed(line.type))
            continue;
        const int found = table.find(line.type, line.name);
        if (found >= 0) {
            VersionEntry& entry = table.entry(found);
            if (entry.version != kNoVersion) {
                if (entry.version != line.version)
                    rows.append({line.type, line.name, line.version, entry.version});
                else if (compareTimestamp && entry.timestamp < line.timestamp)
                    rows.append({line.type, line.name, line.timestamp, entry.timestamp});
            }
            entry.matched = true;
        } else if (line.version != kNoVersion && line.version != QStringLiteral("V00.00")) {
            rows.append({line.type, line.name, line.version, QStringLiteral("not EXIST")});
        }
    }
    for (const VersionEntry& entry : table.entries()) {
        if (!entry.matched && entry.version != kNoVersion)
            rows.append({entry.type, entry.name, entry.version, texts.missingFromFile});
    }
    return rows;
}

QList<VersionRow> versionRows(const VersionTable& table)
{
    QList<VersionRow> rows;
    QString lastType;
    for (const VersionEntry& entry : table.entries()) {
        rows.append({entry.type == lastType ? QString() : entry.type, entry.name, entry.version, QString()});
        lastType = entry.type;
    }
    return rows;
}
