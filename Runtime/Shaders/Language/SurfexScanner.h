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
// The line feeds in [begin, end) (vector compares where the processor has them).
size_t CountLineFeeds(const char* begin, const char* end);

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
    // The read-ahead queue is handed out by pointers into the object itself.
    SurfexScanner(const SurfexScanner&) = delete;
    SurfexScanner& operator=(const SurfexScanner&) = delete;

    // Starts reading `length` bytes at `bytes` in place (they must stay unchanged until EndText), line 1,
    // state kScanInitial.
    void BeginText(const char* bytes, size_t length);
    // The next token code (0 at the end of the text, also after a scanner error); its value in `value`.
    // Plain tokens are read ahead in runs into a small queue and handed out from it; the line, the state
    // and the position are always those after the token handed out last, and anything that reports or
    // ends the text is read only when it is asked for.
    int NextToken(TokenValue& value)
    {
        const TokenValue* view = nullptr;
        const int token = NextToken(view);
        value = *view;
        return token;
    }
    // The same with a view of the value, valid until the next call.
    int NextToken(const TokenValue*& value)
    {
        if (m_QueueNext->token != kTokenNoneQueued)
        {
            const QueuedToken* const queued = m_QueueNext++;
            value = &queued->value;
            return queued->token;
        }
        const QueuedToken* const read = Refill(m_QueueNext);
        m_QueueNext = read + 1;
        value = &read->value;
        return read->token;
    }

    // The code of the entry after the last token read ahead.
    static constexpr int kTokenNoneQueued = -1;
    // A token read ahead: its code and value, and the scanner's state and position after it.
    struct QueuedToken
    {
        TokenValue value;
        const char* end = nullptr;
        int token = kTokenNoneQueued;
        ScanState state = kScanInitial;
    };
    // The queue walked by the caller itself (the parser, which then keeps the cursor as its own): the
    // entry to read next, whose code is kTokenNoneQueued when no token is queued there; the tokens are read
    // from the entries in turn. Refill, given the caller's entry with kTokenNoneQueued, reads on and answers
    // the entry of the next token (never kTokenNoneQueued; the end of the text is code 0). The scanner knows
    // nothing of the caller's reads until told with HandedOutBefore: the line and state are then those after
    // the token before `next` (a caller tells it before it asks for either or reports an error). `next` is
    // the entry after a token taken, or the queue's start before any; a token read on its own (queued
    // alone) leaves the position after it, so a look at it that is not taken counts as taken.
    const QueuedToken* QueueCursor() const { return m_QueueNext; }
    const QueuedToken* Refill(const QueuedToken* next);
    void HandedOutBefore(const QueuedToken* next) { m_QueueNext = next; }
    // Lets go of the text: every later call returns 0.
    void EndText();

    // The line at the position after the token handed out last: worked out when asked, by counting the line
    // feeds from the last position asked (or from where the count was last set).
    int GetLine() const { return LineAt(m_QueueNext != m_Queue ? m_QueueNext[-1].end : m_Text + m_Pos); }
    ScanState GetState() const { return m_QueueNext != m_Queue ? m_QueueNext[-1].state : m_State; }
    // Tokens read ahead under the old state are dropped; reading goes on after the last one handed out.
    void SetState(ScanState state)
    {
        CatchUp();
        m_State = state;
    }
    ShaderErrors* GetErrors() const { return m_Errors; }

    // "Parse error: <message>" as an error at the current line.
    void ReportParseError(const char* message);

    // With rulesOnly, every token is read by trying the whole rule set rather than through the shortcuts
    // for what a first character allows, one token per call without reading ahead (the same tokens,
    // slower; for checking the shortcuts and the queue against).
    void SetRulesOnly(bool rulesOnly);

private:
    static constexpr int kQueueSize = 32;

    // The position and state taken from the token handed out last; the queue emptied. While tokens are
    // handed out from a run read ahead, those members hold where the run began (after a token read on its
    // own, where it ended).
    void CatchUp()
    {
        if (m_QueueNext != m_Queue)
        {
            const QueuedToken& last = m_QueueNext[-1];
            m_Pos = size_t(last.end - m_Text);
            m_State = last.state;
        }
        EmptyQueue();
    }
    void EmptyQueue()
    {
        m_QueueNext = m_Queue;
        m_Queue[0].token = kTokenNoneQueued;
    }
    // Plain tokens from the position after the last token handed out, as many as the queue holds, up to
    // the first that is not plain (or the end of the text); none of them is handed out yet.
    void FillQueue();
    // One token by the shortcuts or the whole rule set, its lines counted at once.
    int ReadOneToken(TokenValue& value);
    int ReadOneTokenCounted(TokenValue& value);

    // The line at `position` (not before the anchor): m_Line plus the line feeds from the anchor, saturating
    // at INT_MAX; m_Line itself while lines are counted at once (no anchor).
    int LineAt(const char* position) const;
    // Lines are counted lazily from `position`, whose line is m_Line.
    void AnchorLines(const char* position)
    {
        m_LineAnchor = position;
        m_LineCursor = position;
        m_FeedsBeforeCursor = 0;
    }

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
    // The line at m_LineAnchor; with no anchor, the line at the position reached.
    int m_Line = 1;
    // Where the lazy count starts (null while lines are counted at once), and how far it has gone.
    const char* m_LineAnchor = nullptr;
    mutable const char* m_LineCursor = nullptr;
    mutable size_t m_FeedsBeforeCursor = 0;
    ScanState m_State = kScanInitial;
    bool m_Finished = false;
    // The last FillQueue read no token: only blanks and line breaks (no lone carriage return) were left.
    bool m_OnlyBlanksLeft = false;
    // The text's last '"' (null: none): a string body that starts at or before it has a stop ahead within the
    // text, so the read-ahead loop searches it with the C library's search (which stops there at the latest).
    const char* m_LastQuote = nullptr;
    // What can start a token, by state and first character (the shortcuts, or none of them).
    const uint8_t (*m_Starts)[256];
    bool m_ReadsAhead = true;
    // The next token to hand out; the entry after those read ahead has the code kTokenNoneQueued (the queue
    // has room for it after a full run).
    const QueuedToken* m_QueueNext = m_Queue;
    QueuedToken m_Queue[kQueueSize + 1];
};
} // namespace Surfex
