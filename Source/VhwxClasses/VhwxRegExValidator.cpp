/*
 * Tests the text of a control against a pattern per key, per change and on paste, as the style
 * bits ask. These tests go through Refuses, which sets the invalid flag; the handlers swallow a
 * refused event and pass the others on with Skip. OnChar and OnTextPaste remember the text before
 * a change so that OnText can put it back, and OnSetFocus does the same for OnKillFocus. The
 * derived classes only supply patterns and styles.
 */
#include "VhwxRegExValidator.h"

#include "VhwxControlProxy.h"
#include "VhwxUtils.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(VhwxRegExValidator, wxValidator);

wxBEGIN_EVENT_TABLE(VhwxRegExValidator, wxValidator) EVT_CHAR(VhwxRegExValidator::OnChar)
    EVT_TEXT(wxID_ANY, VhwxRegExValidator::OnText)
        EVT_TEXT_PASTE(wxID_ANY, VhwxRegExValidator::OnTextPaste)
            EVT_KILL_FOCUS(VhwxRegExValidator::OnKillFocus)
                EVT_SET_FOCUS(VhwxRegExValidator::OnSetFocus) wxEND_EVENT_TABLE()

                    namespace
{
    // A pattern that does not compile is refused, not reported to the user's log window.
    bool Compile(wxRegEx & expression, const wxString& pattern)
    {
        wxLogNull quiet;
        return expression.Compile(pattern, wxRE_EXTENDED);
    }
} // namespace

VhwxRegExValidator::VhwxRegExValidator() = default;

VhwxRegExValidator::VhwxRegExValidator(bool mustMatch, wxString* value)
    : m_Mode(mustMatch ? kMustMatch : kMustNotMatch), m_Value(value)
{
}

// The compiled expression is not copied; Matches and Validate compile the pattern anew before they
// use it. The value pointer is shared, so the string must outlive the copies as well.
VhwxRegExValidator::VhwxRegExValidator(const VhwxRegExValidator& other)
    : VhwxRegExValidatorBase(), m_Style(other.m_Style), m_Mode(other.m_Mode),
      m_Value(other.m_Value), m_LastText(other.m_LastText), m_Pattern(other.m_Pattern),
      m_Invalid(other.m_Invalid)
{
    Copy(other);
}

wxObject* VhwxRegExValidator::Clone() const
{
    // The toolkit attaches a clone to the control, so settings made later on the original do not
    // reach it.
    return new VhwxRegExValidator(*this);
}

void VhwxRegExValidator::SetRegEx(const wxString& pattern)
{
    m_Pattern = pattern;
    if (!Compile(m_Expression, m_Pattern)) m_Pattern.clear();
}

bool VhwxRegExValidator::Matches(const wxString& text)
{
    return Compile(m_Expression, m_Pattern) && m_Expression.Matches(text);
}

bool VhwxRegExValidator::Refuses(const wxString& text)
{
    bool refused = false;
    if (m_Mode == kMustMatch)
        refused = !Matches(text);
    else if (m_Mode == kMustNotMatch)
        refused = Matches(text);
    m_Invalid = refused;
    if (refused && !IsSilent()) wxBell();
    return refused;
}

bool VhwxRegExValidator::IsTextOrSpin() const
{
    const wxWindow* window = GetWindow();
    return window &&
           (window->IsKindOf(wxCLASSINFO(wxTextCtrl)) || window->IsKindOf(wxCLASSINFO(wxSpinCtrl)));
}

wxString VhwxRegExValidator::ControlText() const
{
    return VhToWxString(VhwxControlProxy(GetWindow()).GetText());
}

void VhwxRegExValidator::OnChar(wxKeyEvent& event)
{
    // Runs before the key changes the control. With kRefuseEmpty an empty field does not replace
    // the remembered text.
    if (!(m_Style & kRefuseEmpty && ControlText().empty())) m_LastText = ControlText();
    if (m_Style & kCheckChars && GetWindow())
    {
        // Control codes below the space, such as backspace, and the moving or deleting keys listed
        // here pass untested. Another character is tested alone against the whole pattern: with
        // "^[0-9]*$" a 7 passes and an x is swallowed.
        const int code = event.GetKeyCode();
        const bool moves = code == WXK_DELETE || code == WXK_END || code == WXK_HOME ||
                           code == WXK_LEFT || code == WXK_RIGHT;
        if (code >= WXK_SPACE && !moves && Refuses(wxString(event.GetUnicodeKey(), 1))) return;
    }
    event.Skip();
}

void VhwxRegExValidator::OnText(wxCommandEvent& event)
{
    if (m_Style & kCheckChanges && GetWindow() && Refuses(event.GetString()))
    {
        if (auto* text = dynamic_cast<wxTextCtrl*>(GetWindow()))
        {
            // ChangeValue sends no text event; SetValue would bring the control back into this
            // handler.
            text->ChangeValue(m_LastText);
            text->SetInsertionPointEnd();
        }
        return;
    }
    event.Skip();
}

void VhwxRegExValidator::OnTextPaste(wxClipboardTextEvent& event)
{
    if (m_Style & kCheckPastes && GetWindow())
    {
        m_LastText = ControlText();
        // The event carries no text: what is tested is the empty text, the change that follows
        // is tested as any other.
        if (Refuses(event.GetString())) return;
    }
    event.Skip();
}

void VhwxRegExValidator::OnSetFocus(wxFocusEvent& event)
{
    m_FocusText = ControlText();
    event.Skip();
}

void VhwxRegExValidator::OnKillFocus(wxFocusEvent& event)
{
    // The native control needs the focus loss too, or its caret stays.
    event.Skip();
    if (!GetWindow()) return;
    const wxString text = ControlText();
    // The pattern is not tested here, so the flag now tells only of the empty and zero rules.
    const bool refused = (m_Style & kRefuseEmpty && text.empty()) ||
                         (m_Style & kRefuseZero && VhFromWxString(text).ToDouble() == 0);
    m_Invalid = refused;
    if (!refused) return;
    if (!IsSilent()) wxBell();
    VhwxControlProxy(GetWindow()).ChangeLocalizedText(VhFromWxString(m_FocusText), VhString());
}

bool VhwxRegExValidator::Validate(wxWindow* parent)
{
    if (!IsTextOrSpin()) return false;
    wxWindow* window = GetWindow();
    // A disabled control counts as valid, since the user could not correct it.
    if (!window->IsEnabled()) return true;
    const wxString text = ControlText();
    const char* format = nullptr;
    // Compiling comes first, as Matches needs a valid expression.
    if (!Compile(m_Expression, m_Pattern))
        format = "'%s' is not a valid regular expression.";
    else if (m_Mode == kMustMatch && !m_Expression.Matches(text))
        format = "'%s' does not match the given regular expression.";
    else if (m_Mode == kMustNotMatch && m_Expression.Matches(text))
        format = "'%s' does match the given regular expression.";
    if (!format) return true;
    window->SetFocus();
    wxMessageBox(wxString::Format(wxGetTranslation(format), text),
                 wxGetTranslation("Validation conflict"), wxOK | wxICON_EXCLAMATION, parent);
    return false;
}

bool VhwxRegExValidator::TransferToWindow()
{
    if (!IsTextOrSpin()) return false;
    if (m_Value) VhwxControlProxy(GetWindow()).SetText(VhFromWxString(*m_Value));
    return true;
}

bool VhwxRegExValidator::TransferFromWindow()
{
    if (!IsTextOrSpin()) return false;
    if (m_Value) *m_Value = ControlText();
    return true;
}

VhwxIntegerValidator::VhwxIntegerValidator(bool allowNegative)
{
    // Also matches the empty text and, with negatives allowed, a lone minus, so a number like -12
    // can be typed from its first key.
    SetRegEx(wxString("^") + (allowNegative ? "\\-?" : "") + "[0-9]*$");
}

VhwxFormatLabValidator::VhwxFormatLabValidator()
{
    const wxString number = "[0-9]{1,3}[.,]?[0-9]{0,2}";
    const wxString blanks = "[ \\t]+";
    // Single characters are not tested, as none matches alone: the pattern needs all three
    // numbers, as in "50 -10,5 3".
    SetStyle(kCheckChanges | kCheckPastes);
    SetRegEx("^" + number + blanks + "\\-?" + number + blanks + "\\-?" + number + "$");
}

VhwxFormatCMYKValidator::VhwxFormatCMYKValidator()
{
    const wxString blanks = "[ \\t]*";
    wxString pattern = "^" + blanks;
    // Digits and blanks may both be missing, so unfinished text such as "0 50" matches on the way
    // to "0 50 100 0"; a fifth group is refused.
    for (int i = 0; i < 4; ++i)
        pattern += "[0-9]{0,3}" + blanks;
    SetStyle(kCheckChanges | kCheckPastes);
    SetRegEx(pattern + "$");
}
