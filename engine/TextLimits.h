#pragma once

// The longest texts an operator types that the database keeps: a void reason and a confirmation
// comment. The widths are their columns' (store/); a longer text is refused before anything is
// recorded, never cut. The window limits its fields to them, the batch mode and the engine refuse.

#include "base/CountedText.h"
#include "store/Confirmations.h"
#include "store/RunRegister.h"

#include <QString>

/// The longest void reason (TEVRA_RUNS.VOID_REASON).
inline constexpr int kVoidReasonLimit = store::kVoidReasonLength;
/// The longest comment of a confirmed warning (TEVRA_CONFIRMATIONS.COMMENT_TEXT).
inline constexpr int kConfirmationCommentLimit = store::kCommentLength;

/// "1 znak", "2 znaka", "3 znaki", "5 znakov".
inline constexpr CountForms kCharacterForms{"znak", "znaka", "znaki", "znakov"};

/// The length the database would keep of `text` (trimmed, as it is stored).
qsizetype storedLength(const QString& text);

/// Why `text` does not fit `limit` characters, to follow "predolg: " ("2001 znak, dovoljenih je
/// največ 2000"); empty when it fits.
QString lengthProblem(const QString& text, int limit);
