#pragma once

#include <wx/regex.h>
#include <wx/string.h>
#include <wx/validate.h>

class wxClipboardTextEvent;

class VhwxRegExValidatorBase : public wxValidator
{
};

// Keeps the text of a text or spin control inside a regular expression while the user types,
// pastes and leaves the field, and checks it on request. Patterns use the toolkit's extended
// syntax exactly as given; they anchor themselves with "^" and "$".
class VhwxRegExValidator : public VhwxRegExValidatorBase
{
public:
    // Bits of the style.
    enum
    {
        kCheckChars = 1,
        kCheckChanges = 2,
        kCheckPastes = 4,
        kRefuseEmpty = 8,
        kRefuseZero = 16
    };
    // The text must (1) or must not (2) match.
    enum
    {
        kMustMatch = 1,
        kMustNotMatch = 2
    };

    VhwxRegExValidator();
    // The value, when given, is what the transfers exchange with the control.
    VhwxRegExValidator(bool mustMatch, wxString* value);
    VhwxRegExValidator(const VhwxRegExValidator& other);

    // An expression that does not compile leaves the pattern empty.
    void SetRegEx(const wxString& pattern);
    const wxString& GetRegEx() const { return m_Pattern; }
    bool Matches(const wxString& text);
    void SetStyle(int style) { m_Style = style; }
    int GetStyle() const { return m_Style; }
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }
    bool IsInvalid() const { return m_Invalid; }

    wxObject* Clone() const override;
    // Shows why a refused text is refused.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    virtual void OnChar(wxKeyEvent& event);
    virtual void OnText(wxCommandEvent& event);
    virtual void OnTextPaste(wxClipboardTextEvent& event);
    virtual void OnKillFocus(wxFocusEvent& event);
    virtual void OnSetFocus(wxFocusEvent& event);

private:
    bool IsTextOrSpin() const;
    wxString ControlText() const;
    // Rings the bell on a refusal; the invalid flag follows the result.
    bool Refuses(const wxString& text);

    int m_Style = kCheckChars | kCheckChanges | kCheckPastes;
    int m_Mode = kMustMatch;
    wxString* m_Value = nullptr;
    wxString m_LastText;
    wxString m_FocusText;
    wxString m_Pattern;
    wxRegEx m_Expression;
    bool m_Invalid = false;

    wxDECLARE_DYNAMIC_CLASS(VhwxRegExValidator);
    wxDECLARE_EVENT_TABLE();
};

// Digits, with a leading minus sign when negative numbers are allowed.
class VhwxIntegerValidator : public VhwxRegExValidator
{
public:
    explicit VhwxIntegerValidator(bool allowNegative);
};

// Three blank-separated numbers L, a, b of up to three digits and two decimals ("." or ",");
// a and b may be negative. Only whole changes are checked, and pastes are refused.
class VhwxFormatLabValidator : public VhwxRegExValidator
{
public:
    VhwxFormatLabValidator();
};

// Four blank-separated numbers of up to three digits; the empty text too.
class VhwxFormatCMYKValidator : public VhwxRegExValidator
{
public:
    VhwxFormatCMYKValidator();
};
