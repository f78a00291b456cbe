#pragma once

#include "VideoPart.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace rendolia {

// The part of a single file's source to convert: "From" and "To" times beside
// the source, empty for the start and the end, checked as they are typed and
// against the source's length once it is known. A wrong time shows in the
// error colour, with the reason as its hint. A list converts whole files: the
// row is closed then, its hint saying so.
class TPartRow final : public QWidget {
    Q_OBJECT
public:
    struct TTexts {
        QString FromHint;
        QString ToHint;
        QString FromPrompt;
        QString ToPrompt;
        QString NotForList;
        QString Unreadable;     // %1: the text typed
        QString PastEnd;        // %1: the time typed, %2: the source's length
        QString ToNotAfterFrom; // %1: the start, %2: the end
    };

    explicit TPartRow(QWidget *Parent = nullptr);
    void SetTexts(const TTexts &Texts);
    // The source's length in seconds; 0 while unknown.
    void SetLength(double Seconds);
    void SetForList(bool ForList);
    // Open while the output's choices are: a source is chosen and nothing converts.
    void SetOpen(bool Open);

    TPartCheck Check() const;
    // Why the part as typed cannot be converted; empty when it can.
    QString ErrorText(const TPartCheck &Check) const;
    // The box that holds the wrong time.
    QLineEdit *WrongEdit(const TPartCheck &Check) const;
    QLineEdit *FromEdit() const { return FFromEdit; }
    QLineEdit *ToEdit() const { return FToEdit; }

private:
    void ShowCheck();
    void UpdateEnabled();

    QLabel *FFromLabel = nullptr;
    QLineEdit *FFromEdit = nullptr;
    QLabel *FToLabel = nullptr;
    QLineEdit *FToEdit = nullptr;
    TTexts FTexts;
    double FLength = 0;
    bool FForList = false;
    bool FOpen = false;
};

} // namespace rendolia
