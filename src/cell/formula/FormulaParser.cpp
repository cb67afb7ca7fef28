/*
 * Turns formula text into a FormulaNode tree by recursive descent with one token of lookahead. The
 * Parser constructor reads the first token. After that, next() moves mPos through the borrowed
 * text and replaces mTok, and each parse level looks at mTok before consuming it. Precedence comes
 * from the call chain parseOr → parseAnd → parseNot → parseCompare → parseConcat → parseAdd →
 * parseMul → parsePower → parseUnary → parsePrimary. A failure returns null up the chain, and
 * fail() keeps only the first reason. Two separate guards bound the work: mNesting counts open
 * recursive levels, and each node's depth field caps the height of the built tree.
 */
#include "cell/formula/FormulaParser.h"

#include "cell/formula/CellAddress.h"
#include "cell/formula/FormulaValue.h"
#include "cell/model/Limits.h"

#include <QLocale>

#include <utility>

namespace lumora::cell {

namespace {

// Cap on node height. It is checked whenever binary, unary or a call builds a node, separately
// from the recursion counter.
constexpr int kMaxTreeDepth = 1000;
// Arguments per call; the 256th argument is rejected.
constexpr int kMaxArgs = 255;

struct Token
{
    // Bad marks text that cannot start any valid token: an unterminated quote, an unknown error
    // code, "3A" or a stray character. parsePrimary reports it as unexpected text.
    enum Type { End, Number, String, Ident, Quoted, Op, LParen, RParen, Comma, Colon, Bang, Error,
                Bad };
    Type type = End;
    QString text;
    double number = 0.0;
};

class Parser
{
public:
    // Reads the first token at once, so every parse function can start by looking at mTok.
    explicit Parser(const QString &text) : mText(text) { next(); }

    FormulaNodePtr parseAll();
    // The first failure reason; it stays empty while the parse has not failed.
    QString error;

private:
    void next();
    bool isKeyword(const char *word) const
    {
        return mTok.type == Token::Ident && mTok.text.compare(QLatin1StringView(word),
                                                              Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const
    {
        return mTok.type == Token::Op && mTok.text == QLatin1StringView(op);
    }
    // Only the first reason is kept, and later failures in the same parse leave it unchanged.
    // Always returns null, so callers can write return fail(...).
    FormulaNodePtr fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return nullptr;
    }
    FormulaNodePtr binary(FormulaNode::Op op, FormulaNodePtr a, FormulaNodePtr b);
    FormulaNodePtr unary(FormulaNode::Kind kind, FormulaNodePtr a);

    FormulaNodePtr parseOr();
    FormulaNodePtr parseAnd();
    FormulaNodePtr parseNot();
    FormulaNodePtr parseCompare();
    FormulaNodePtr parseConcat();
    FormulaNodePtr parseAdd();
    FormulaNodePtr parseMul();
    FormulaNodePtr parseUnary();
    FormulaNodePtr parsePower();
    FormulaNodePtr parsePrimary();
    FormulaNodePtr parseReference(const QString &sheet, bool hasSheet);
    FormulaNodePtr finishReference(FormulaNodePtr node, const QString &first);

    // Borrowed, not copied: the text must outlive the Parser, as it does inside
    // FormulaParser::parse.
    const QString &mText;
    qsizetype mPos = 0;
    Token mTok;
    // Recursion levels currently open through parseOr, prefix not, prefix signs and calls. Going
    // past limits::kMaxFormulaDepth stops the parse before the stack grows further.
    int mNesting = 0;
};

bool isIdentStart(QChar c)
{
    // '$' counts as a letter, so an absolute reference such as "$B$3" lexes as one identifier.
    return c.isLetter() || c == u'_' || c == u'$';
}

bool isIdentPart(QChar c)
{
    // Digits, '_', '$' and '.' may follow the first character, so "Sheet1" or "a.b" stay one
    // Ident.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

// Skips white space, then classifies the token by its first character; at the end of the text mTok
// stays End. mPos always ends just past the consumed token.
void Parser::next()
{
    const qsizetype n = mText.size();
    while (mPos < n && mText[mPos].isSpace())
        ++mPos;
    mTok = Token();
    if (mPos >= n)
        return;
    const QChar c = mText[mPos];
    // A number may start with a digit or with '.' followed by a digit, as in ".5".
    if (c.isDigit() || (c == u'.' && mPos + 1 < n && mText[mPos + 1].isDigit())) {
        const qsizetype start = mPos;
        while (mPos < n && (mText[mPos].isDigit() || mText[mPos] == u'.'))
            ++mPos;
        // An exponent is consumed only when digits follow the optional sign. "1.5e-3" gives
        // 0.0015, while in "2e" the 'e' is left behind and the glued-letter check marks the token
        // Bad.
        if (mPos < n && (mText[mPos] == u'e' || mText[mPos] == u'E')) {
            qsizetype p = mPos + 1;
            if (p < n && (mText[p] == u'+' || mText[p] == u'-'))
                ++p;
            if (p < n && mText[p].isDigit()) {
                mPos = p;
                while (mPos < n && mText[mPos].isDigit())
                    ++mPos;
            }
        }
        bool ok = false;
        // The C locale makes '.' the decimal separator whatever the user's locale is.
        mTok.number = QLocale::c().toDouble(QStringView(mText).mid(start, mPos - start), &ok);
        mTok.type = ok ? Token::Number : Token::Bad;
        // A number glued to letters ("3A") is not a number.
        if (mPos < n && isIdentStart(mText[mPos]))
            mTok.type = Token::Bad;
        return;
    }
    if (isIdentStart(c)) {
        const qsizetype start = mPos;
        while (mPos < n && isIdentPart(mText[mPos]))
            ++mPos;
        mTok.type = Token::Ident;
        mTok.text = mText.mid(start, mPos - start);
        return;
    }
    if (c == u'"' || c == u'\'') {
        // "text" with "" for a quote; 'sheet name' with '' for an apostrophe.
        const QChar quote = c;
        ++mPos;
        QString s;
        while (true) {
            // The text ended before the closing quote, so the token is Bad.
            if (mPos >= n) {
                mTok.type = Token::Bad;
                return;
            }
            if (mText[mPos] == quote) {
                if (mPos + 1 < n && mText[mPos + 1] == quote) {
                    s += quote;
                    mPos += 2;
                    continue;
                }
                ++mPos;
                break;
            }
            s += mText[mPos++];
        }
        // Double quotes give a String literal, single quotes a Quoted sheet label.
        mTok.type = quote == u'"' ? Token::String : Token::Quoted;
        mTok.text = s;
        return;
    }
    if (c == u'#') {
        // An error code written into a formula, as "#REF!" for a reference to deleted cells.
        const qsizetype start = mPos;
        // Scans at most 12 characters up to '!' or '?', then takes that terminator too: "#REF!"
        // yields five characters and "#NAME?" six.
        while (mPos < n && mPos - start < 12 && mText[mPos] != u'!' && mText[mPos] != u'?')
            ++mPos;
        if (mPos < n)
            ++mPos;
        mTok.text = mText.mid(start, mPos - start);
        // errorFromCode maps unknown text to the value error, so only text that comes back
        // unchanged through errorCode counts as an error literal.
        mTok.type = errorCode(errorFromCode(mTok.text)) == mTok.text ? Token::Error : Token::Bad;
        return;
    }
    // Single-character tokens; ';' is accepted as an argument separator just like ','.
    ++mPos;
    switch (c.unicode()) {
    case u'(': mTok.type = Token::LParen; return;
    case u')': mTok.type = Token::RParen; return;
    case u',': case u';': mTok.type = Token::Comma; return;
    case u':': mTok.type = Token::Colon; return;
    case u'!':
        // "!=" is read as "<>"; a lone '!' separates a sheet label from its reference.
        if (mPos < n && mText[mPos] == u'=') {
            ++mPos;
            mTok = Token{Token::Op, QStringLiteral("<>"), 0.0};
            return;
        }
        mTok.type = Token::Bang;
        return;
    case u'+': case u'-': case u'*': case u'/': case u'^': case u'&':
        mTok = Token{Token::Op, QString(c), 0.0};
        return;
    case u'=':
        // "==" is read as "=".
        if (mPos < n && mText[mPos] == u'=')
            ++mPos;
        mTok = Token{Token::Op, QStringLiteral("="), 0.0};
        return;
    case u'<':
    case u'>': {
        QString op(c);
        // Builds "<=", ">=" and "<>"; "><" is not combined and lexes as two operators.
        if (mPos < n && (mText[mPos] == u'=' || (c == u'<' && mText[mPos] == u'>')))
            op += mText[mPos++];
        mTok = Token{Token::Op, op, 0.0};
        return;
    }
    default:
        // Any other character; its text is kept in the token.
        mTok.type = Token::Bad;
        mTok.text = QString(c);
        return;
    }
}

// Passes on a null operand, whose failure is already recorded, and rejects a node that would
// exceed kMaxTreeDepth. Example: joining subtrees of depth 3 and 5 gives depth 6.
FormulaNodePtr Parser::binary(FormulaNode::Op op, FormulaNodePtr a, FormulaNodePtr b)
{
    if (!a || !b)
        return nullptr;
    auto node = std::make_unique<FormulaNode>();
    node->kind = FormulaNode::Binary;
    node->op = op;
    node->depth = std::max(a->depth, b->depth) + 1;
    if (node->depth > kMaxTreeDepth)
        return fail(QStringLiteral("formula too complex"));
    node->args.push_back(std::move(a));
    node->args.push_back(std::move(b));
    return node;
}

// Same as binary for one operand: the depth is the operand's plus one.
FormulaNodePtr Parser::unary(FormulaNode::Kind kind, FormulaNodePtr a)
{
    if (!a)
        return nullptr;
    auto node = std::make_unique<FormulaNode>();
    node->kind = kind;
    node->depth = a->depth + 1;
    if (node->depth > kMaxTreeDepth)
        return fail(QStringLiteral("formula too complex"));
    node->args.push_back(std::move(a));
    return node;
}

FormulaNodePtr Parser::parseAll()
{
    // The length is checked before any parsing. The constructor has already read the first token,
    // which is why a leading '=' is tested on mTok.
    if (mText.size() > limits::kMaxFormulaLength)
        return fail(QStringLiteral("formula too long"));
    if (isOp("="))
        next();
    // Covers "=" alone and blank text.
    if (mTok.type == Token::End)
        return fail(QStringLiteral("empty formula"));
    FormulaNodePtr root = parseOr();
    // A complete expression must consume every token: "1+2)" fails as unbalanced, "1 2" as
    // unexpected text.
    if (root && mTok.type != Token::End)
        return fail(mTok.type == Token::RParen ? QStringLiteral("unbalanced parenthesis")
                                               : QStringLiteral("unexpected text"));
    return root;
}

FormulaNodePtr Parser::parseOr()
{
    // parseOr is the entry for every parenthesised group and every call argument, so counting here
    // bounds nesting such as "((((1))))".
    if (++mNesting > limits::kMaxFormulaDepth)
        return fail(QStringLiteral("formula nested too deeply"));
    FormulaNodePtr left = parseAnd();
    // "or" is matched case-insensitively as a word, so "a1 OR b1" works.
    while (left && (isKeyword("or") || (mTok.type == Token::Op && mTok.text == u"||"))) {
        next();
        left = binary(FormulaNode::Or, std::move(left), parseAnd());
    }
    --mNesting;
    return left;
}

FormulaNodePtr Parser::parseAnd()
{
    FormulaNodePtr left = parseNot();
    // The same holds for "and". Its operands come from parseNot, so not binds looser than
    // comparisons: "not a=b" means not (a=b).
    while (left && isKeyword("and")) {
        next();
        left = binary(FormulaNode::And, std::move(left), parseNot());
    }
    return left;
}

FormulaNodePtr Parser::parseNot()
{
    if (isKeyword("not")) {
        // "not(" is also the NOT function; both mean the same.
        if (++mNesting > limits::kMaxFormulaDepth)
            return fail(QStringLiteral("formula nested too deeply"));
        next();
        // Recursing into parseNot allows "not not x"; the counter bounds long chains.
        FormulaNodePtr node = unary(FormulaNode::Not, parseNot());
        --mNesting;
        return node;
    }
    return parseCompare();
}

FormulaNodePtr Parser::parseCompare()
{
    FormulaNodePtr left = parseConcat();
    // Comparisons chain from the left: "1<2<3" becomes (1<2)<3. Any other operator ends the loop
    // and is left for the caller.
    while (left && mTok.type == Token::Op) {
        FormulaNode::Op op;
        if (mTok.text == u"=")
            op = FormulaNode::Eq;
        else if (mTok.text == u"<>")
            op = FormulaNode::Ne;
        else if (mTok.text == u"<")
            op = FormulaNode::Lt;
        else if (mTok.text == u"<=")
            op = FormulaNode::Le;
        else if (mTok.text == u">")
            op = FormulaNode::Gt;
        else if (mTok.text == u">=")
            op = FormulaNode::Ge;
        else
            break;
        next();
        left = binary(op, std::move(left), parseConcat());
    }
    return left;
}

FormulaNodePtr Parser::parseConcat()
{
    FormulaNodePtr left = parseAdd();
    // Concatenation binds looser than arithmetic: in "1+2&3", 3 is joined to the sum.
    while (left && isOp("&")) {
        next();
        left = binary(FormulaNode::Concat, std::move(left), parseAdd());
    }
    return left;
}

FormulaNodePtr Parser::parseAdd()
{
    FormulaNodePtr left = parseMul();
    while (left && (isOp("+") || isOp("-"))) {
        // The operator is decided before next() replaces the token.
        const FormulaNode::Op op = isOp("+") ? FormulaNode::Add : FormulaNode::Sub;
        next();
        left = binary(op, std::move(left), parseMul());
    }
    return left;
}

FormulaNodePtr Parser::parseMul()
{
    FormulaNodePtr left = parsePower();
    while (left && (isOp("*") || isOp("/"))) {
        const FormulaNode::Op op = isOp("*") ? FormulaNode::Mul : FormulaNode::Div;
        next();
        left = binary(op, std::move(left), parsePower());
    }
    return left;
}

// '^' as spreadsheet programs read it: below unary minus and left associative, so -3^2 is 9
// and 2^3^2 is 64. Its right side may carry a sign (2^-1).
FormulaNodePtr Parser::parsePower()
{
    // Both operands come from parseUnary, so a sign applies to them first: "-3^2" is (-3)^2.
    FormulaNodePtr left = parseUnary();
    while (left && isOp("^")) {
        next();
        left = binary(FormulaNode::Pow, std::move(left), parseUnary());
    }
    return left;
}

FormulaNodePtr Parser::parseUnary()
{
    // Prefix signs stack, as in "--1". '+' builds no node and returns the operand itself.
    if (isOp("-") || isOp("+")) {
        const bool negate = isOp("-");
        if (++mNesting > limits::kMaxFormulaDepth)
            return fail(QStringLiteral("formula nested too deeply"));
        next();
        FormulaNodePtr operand = parseUnary();
        --mNesting;
        return negate ? unary(FormulaNode::Negate, std::move(operand)) : std::move(operand);
    }
    return parsePrimary();
}

FormulaNodePtr Parser::parseReference(const QString &sheet, bool hasSheet)
{
    // Created before the token check so the sheet label reaches finishReference; this path is used
    // only after "sheet!".
    auto node = std::make_unique<FormulaNode>();
    node->sheet = sheet;
    node->hasSheet = hasSheet;
    if (mTok.type != Token::Ident)
        return fail(QStringLiteral("cell reference expected"));
    const QString first = mTok.text;
    next();
    return finishReference(std::move(node), first);
}

// Reads a reference from its first address (already consumed) and, when a ':' follows, its
// second corner. The corners are put in order; each keeps its "$" markers.
FormulaNodePtr Parser::finishReference(FormulaNodePtr node, const QString &first)
{
    node->kind = FormulaNode::Ref;
    node->text = first;
    // The first corner must be a valid address, so a plain name after "sheet!" is rejected.
    if (!CellAddress::parse(first, node->col1, node->row1, node->absCol1, node->absRow1))
        return fail(QStringLiteral("cell reference expected"));
    node->col2 = node->col1;
    node->row2 = node->row1;
    node->absCol2 = node->absCol1;
    node->absRow2 = node->absRow1;
    // Without ':' the node is a single-cell Ref whose second corner copies the first.
    if (mTok.type != Token::Colon)
        return node;
    next();
    int c = 0, r = 0;
    bool absC = false, absR = false;
    if (mTok.type != Token::Ident || !CellAddress::parse(mTok.text, c, r, absC, absR))
        return fail(QStringLiteral("cell reference expected after ':'"));
    next();
    node->kind = FormulaNode::Range;
    // Columns and rows are ordered separately, and each carries its own '$' marker: "C1:A5"
    // becomes A1:C5, and "$C1:A5" becomes A1:$C5.
    if (c < node->col1) {
        node->col2 = std::exchange(node->col1, c);
        node->absCol2 = std::exchange(node->absCol1, absC);
    } else {
        node->col2 = c;
        node->absCol2 = absC;
    }
    if (r < node->row1) {
        node->row2 = std::exchange(node->row1, r);
        node->absRow2 = std::exchange(node->absRow1, absR);
    } else {
        node->row2 = r;
        node->absRow2 = absR;
    }
    return node;
}

FormulaNodePtr Parser::parsePrimary()
{
    switch (mTok.type) {
    // Numbers carry no sign; a minus becomes a Negate node above them.
    case Token::Number: {
        auto node = std::make_unique<FormulaNode>();
        node->kind = FormulaNode::Number;
        node->number = mTok.number;
        next();
        return node;
    }
    case Token::Error: {
        auto node = std::make_unique<FormulaNode>();
        node->kind = FormulaNode::ErrorLiteral;
        node->text = mTok.text;
        next();
        return node;
    }
    case Token::String: {
        auto node = std::make_unique<FormulaNode>();
        node->kind = FormulaNode::Text;
        node->text = mTok.text;
        next();
        return node;
    }
    // Parentheses leave no node of their own; the printer restores them from precedence.
    case Token::LParen: {
        next();
        FormulaNodePtr inner = parseOr();
        if (!inner)
            return nullptr;
        if (mTok.type != Token::RParen)
            return fail(QStringLiteral("unbalanced parenthesis"));
        next();
        return inner;
    }
    // A quoted label must be followed by '!' and then a reference, as in "'My Sheet'!A1".
    case Token::Quoted: {
        const QString sheet = mTok.text;
        next();
        if (mTok.type != Token::Bang)
            return fail(QStringLiteral("'!' expected after a sheet name"));
        next();
        return parseReference(sheet, true);
    }
    case Token::Ident: {
        const QString name = mTok.text;
        next();
        // An unquoted identifier followed by '!' is a sheet label.
        if (mTok.type == Token::Bang) {
            next();
            return parseReference(name, true);
        }
        if (mTok.type == Token::LParen) {
            // A call counts as a nesting level; each argument is a full expression and may nest
            // further calls.
            if (++mNesting > limits::kMaxFormulaDepth)
                return fail(QStringLiteral("formula nested too deeply"));
            next();
            auto node = std::make_unique<FormulaNode>();
            node->kind = FormulaNode::Call;
            // Function names are stored in upper case, so "sum(" becomes SUM.
            node->text = name.toUpper();
            // An empty list, as in "PI()", leaves args empty.
            if (mTok.type != Token::RParen) {
                while (true) {
                    FormulaNodePtr arg = parseOr();
                    if (!arg)
                        return nullptr;
                    // The call's height is one more than its tallest argument; it is checked
                    // against kMaxTreeDepth after the closing parenthesis.
                    node->depth = std::max(node->depth, arg->depth + 1);
                    node->args.push_back(std::move(arg));
                    if (node->args.size() > kMaxArgs)
                        return fail(QStringLiteral("too many arguments"));
                    if (mTok.type == Token::Comma) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            if (mTok.type != Token::RParen)
                return fail(QStringLiteral("unbalanced parenthesis"));
            next();
            --mNesting;
            if (node->depth > kMaxTreeDepth)
                return fail(QStringLiteral("formula too complex"));
            return node;
        }
        // Neither a sheet nor a call: a valid address such as "B2" becomes a reference, possibly a
        // range, and anything else becomes a Name node.
        int col = 0, row = 0;
        if (CellAddress::parse(name, col, row))
            return finishReference(std::make_unique<FormulaNode>(), name);
        auto node = std::make_unique<FormulaNode>();
        node->kind = FormulaNode::Name;
        node->text = name;
        return node;
    }
    case Token::RParen:
        return fail(QStringLiteral("unbalanced parenthesis"));
    case Token::End:
        // Reached for input such as "1+" that stops where an operand is due.
        return fail(QStringLiteral("formula ends too early"));
    default:
        return fail(QStringLiteral("unexpected text"));
    }
}

} // namespace

// Runs one Parser over the text. On failure, error receives the recorded reason, or "syntax error"
// if none was set; error may be null.
FormulaNodePtr FormulaParser::parse(const QString &text, QString *error)
{
    Parser parser(text);
    FormulaNodePtr root = parser.parseAll();
    if (!root && error)
        *error = parser.error.isEmpty() ? QStringLiteral("syntax error") : parser.error;
    return root;
}

} // namespace lumora::cell
