#pragma once

#include "platform/app/programwindow.h"

#include <QString>

class TfmMain;

// True when the program's interface language is Slovenian (exactly "SLO").
bool slovenianTexts(const TfmMain& context);

// A window of the editor: a ProgramWindow that reads the program context `fmMain` and sets its texts in
// English, then in Slovenian when the program's language is "SLO".
template <class QtWindow>
class EditorWindow : public ProgramWindow<QtWindow> {
public:
    EditorWindow(TfmMain& context, WindowClose close, QWidget* parent = nullptr)
        : ProgramWindow<QtWindow>(close, parent), fmMain(context)
    {
    }

    TfmMain& fmMain;

protected:
    bool slovenian() const { return slovenianTexts(fmMain); }
    // The English text, or the Slovenian one when the language is "SLO" (both UTF-8).
    QString text(const char* english, const char* slovenian) const
    {
        return QString::fromUtf8(this->slovenian() ? slovenian : english);
    }
};
