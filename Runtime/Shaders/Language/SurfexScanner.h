#pragma once

// The scanner of the shader-description language: a longest-match scanner with nine start states, the
// earlier rule winning ties, case-insensitive keywords whose set depends on the state, nested block
// comments, line counting and the #line, #error and #warning directives. All of its state is in the
// object: one scanner per parse, so parses on several threads never meet.
//
// Any text is safe: the scanner reads the caller's text in place, never past its length (the text need not
// be terminated; NUL bytes inside it are read as such), never ends the process and reports its errors
// ("Parse error: ..." at the current line) into the shader's error set, then ends the token stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/Language/SurfexTokens.h"

class ShaderErrors;

namespace Surfex
{
enum ScanState
{
    kScanInitial,
    kScanTextureBlock,
    kScanFogBlock,
    kScanColorMaterial,
    kScanStencilBlock,
    kScanTexGenMode,
    kScanBindTarget,
    kScanCompareFunction,
    kScanColorMask,
    kScanStateCount
};

class SurfexScanner
{
public:
    explicit SurfexScanner(ShaderErrors* errors);

    // Starts reading `length` bytes at `bytes` in place (they must stay unchanged until EndText), line 1,
    // state kScanInitial.
    void BeginText(const char* bytes, size_t length);
    // The next token code (0 at the end of the text, also after a scanner error); its value in `value`.
    int NextToken(TokenValue& value);
    // Lets go of the text: every later call returns 0.
    void EndText();

    int GetLine() const { return m_Line; }
    ScanState GetState() const { return m_State; }
    void SetState(ScanState state) { m_State = state; }
    ShaderErrors* GetErrors() const { return m_Errors; }

    // "Parse error: <message>" as an error at the current line.
    void ReportParseError(const char* message);

    // With rulesOnly, every token is read by trying the whole rule set rather than through the shortcuts
    // for what a first character allows (the same tokens, slower; for checking the shortcuts against).
    void SetRulesOnly(bool rulesOnly);

private:
    char Peek(size_t offset = 0) const { return m_Pos + offset < m_End ? m_Text[m_Pos + offset] : '\0'; }
    bool AtEnd() const { return m_Pos >= m_End; }
    void NextLine();
    // `count` line breaks at once (saturating like NextLine).
    void AddLines(size_t count);
    // Ends the token stream: every later call returns 0.
    int Finish();

    // The token at `text` by every rule of the state (longest match, the earlier rule on a tie): its code,
    // or kScanOn when the match was skipped (blanks, comments, directives).
    static constexpr int kScanOn = -1;
    int ScanByRules(const char* text, size_t available, TokenValue& value);
    bool SkipBlockComment();
    void ReadLineDirective();
    bool ReadMessageDirective(bool isError);
    int ScanColorMaterial(TokenValue& value);

    ShaderErrors* m_Errors;
    const char* m_Text = "";
    size_t m_Pos = 0;
    size_t m_End = 0;
    int m_Line = 1;
    ScanState m_State = kScanInitial;
    bool m_Finished = false;
    // What can start a token, by state and first character (the shortcuts, or none of them).
    const uint8_t (*m_Starts)[256];
};
} // namespace Surfex
