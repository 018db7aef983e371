#pragma once

#include <QDateTime>
#include <QString>

// The version information of a file. Only the running program carries one (its version is compiled in);
// any other file reads "No file info." in every string and version part.
struct TFileVersionStrings {
    QString companyName;
    QString fileDescription;
    QString fileVersion;
    QString internalName;
    QString legalCopyright;
    QString legalTrademarks;
    QString originalFilename;
    QString productName;
    QString productVersion;
    QString comments;

    // Every field "No file info.".
    static TFileVersionStrings none();
    // The running program's own.
    static TFileVersionStrings ownProgram();
};

class TIFileInfo {
public:
    // Reads the version information of AFileName: the running program's own, or none.
    explicit TIFileInfo(const QString& AFileName);
    // A file with the given version information.
    TIFileInfo(const QString& AFileName, const TFileVersionStrings& strings);

    QString aiCompanyName() const { return strings_.companyName; }
    QString aiFileDescription() const { return strings_.fileDescription; }
    QString aiFileVersion() const { return strings_.fileVersion; }
    QString aiInternalName() const { return strings_.internalName; }
    QString aiLegalCopyright() const { return strings_.legalCopyright; }
    QString aiLegalTrademarks() const { return strings_.legalTrademarks; }
    QString aiOriginalFilename() const { return strings_.originalFilename; }
    QString aiProductName() const { return strings_.productName; }
    QString aiProductVersion() const { return strings_.productVersion; }
    QString aiComments() const { return strings_.comments; }

    // Major and minor version, the minor padded to two digits: 7.0.2.14 gives "7.00".
    QString aiVersion() const;
    // Third item of the file version.
    QString aiRelease() const;
    // Fourth item of the file version.
    QString aiBuild() const;

    // The file's last modification, asked each time; invalid when the file does not exist.
    QDateTime aiFileDate() const;
    // aiFileDate as a short date and as a time in the locale's formats; empty when the file does not exist.
    QString aiFileDateString() const;
    QString aiFileTimeString() const;

private:
    QString versionItems(std::initializer_list<int> indexes) const;

    QString fileName_;
    TFileVersionStrings strings_;
};
