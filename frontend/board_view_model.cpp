/*
 * Keeps the board being edited, its undo history and the results laid over it, and works out from
 * them how each cell looks. Edits travel from SetCell through an undo command to Write, which
 * changes the grid and tells the views. Results arrive through setters that drop data not fitting
 * the board, so the readers need only ask whether a result is empty before they index it by cell.
 * SetGrid throws the history and results away, since both belong to the old board. Look and Colour
 * walk the layers in the same order, one for large cells and one for small, so a change to one
 * usually concerns the other.
 */
#include "board_view_model.hpp"
#include "board_faces.hpp"

#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace interface {

namespace {

// Faces and overlay colours.
const QColor kFlagColour(0xD0, 0x10, 0x10);

// The fourth number is the alpha: at 150 of 255 the face shows through the tint. The heat and zero
// colours have none here, because Look and Colour work out their alpha for each cell.
const QColor kMineTint(220, 40, 40, 150);
const QColor kSafeTint(40, 170, 60, 150);
const QColor kGuessMineTint(235, 130, 40, 150);
const QColor kGuessSafeTint(60, 150, 230, 150);
const QColor kConflictFrame(200, 0, 200);
const QColor kHeatColour(255, 140, 0);
const QColor kKeyPointFrame(120, 40, 200);
const QColor kCertainSafeFrame(0, 110, 30);
const QColor kCertainMineFrame(150, 0, 0);
const QColor kSafestFrame(255, 200, 0);
const QColor kSelectionFrame(0, 90, 255);
const QColor kBestFrame(20, 40, 200);
const QColor kAdviceSafeFrame(0, 150, 60);
const QColor kFiftyFrame(240, 120, 0);
const QColor kDeadTint(110, 110, 110, 90);
const QColor kZeroColour(30, 110, 230);

// A probability on one scale from green (safe) through yellow to red (mine),
// in 257 steps computed once.
QRgb ProbabilityRgba(double p) {
    static const auto scale = [] {
        std::array<QRgb, 257> colours{};
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const double hue = 120.0 * (1.0 - double(i) / 256.0);  // 120 green, 60 yellow, 0 red
            colours[i] = QColor::fromHsvF(float(hue / 360.0), 0.85f, 0.95f, 0.75f).rgba();
        }
        return colours;
    }();
    // Clamped first, so the index stays within 0 to 256. A chance of 0.25 takes entry 64, whose
    // hue is 120 * (1 - 64 / 256) = 90, between green and yellow.
    return scale[std::size_t(std::lround(std::clamp(p, 0.0, 1.0) * 256.0))];
}


// `over` laid on `under` by its alpha.
QRgb Blend(QRgb under, QRgb over) {
    // The result is opaque; the alpha of `under` is not looked at. The 127 rounds to the nearest
    // value: 200 under 100 at alpha 150 gives (200 * 105 + 100 * 150 + 127) / 255 = 141.
    const int a = qAlpha(over);
    auto mix = [a](int u, int o) { return (u * (255 - a) + o * a + 127) / 255; };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
                mix(qBlue(under), qBlue(over)));
}

// An invalid colour stands for no tint and leaves `under` as it is.
QRgb Blend(QRgb under, const QColor& over) {
    return over.isValid() ? Blend(under, over.rgba()) : under;
}

// Hands out references to strings made once, so that Look builds no new text for each digit it
// meets.
const QString& DigitText(int digit) {
    static const QString texts[] = {
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
    };
    return texts[std::clamp(digit, 0, 8)];
}

}  // namespace

// One edit: a cell's text before and after.
class BoardViewModel::SetCellCommand final : public QUndoCommand {
public:
    SetCellCommand(BoardViewModel& model, int row, int column, QByteArray before, QByteArray after)
        : QUndoCommand(QStringLiteral("Set cell %1,%2").arg(row + 1).arg(column + 1)),
          model_(model),
          row_(row),
          column_(column),
          before_(std::move(before)),
          after_(std::move(after)) {}

    // QUndoStack::push calls redo() itself, so the first change of the cell is made here too, not
    // only a repeated one.
    void redo() override { model_.Write(row_, column_, after_); }
    void undo() override { model_.Write(row_, column_, before_); }

private:
    BoardViewModel& model_;
    int row_;
    int column_;
    QByteArray before_;
    QByteArray after_;
};

// The faces are set at once because Colour reads the digit colours that SetFaces works out.
BoardViewModel::BoardViewModel(QObject* parent) : QObject(parent) { SetFaces(BoardFaces::Light()); }

void BoardViewModel::SetFaces(const BoardFaces& faces) {
    faces_ = faces;
    for (std::size_t d = 0; d < digitFaces_.size(); ++d) {
        QColor number = faces_.digits[d];
        // Small cells have no room for a number, so Colour shows a digit as 35% of its colour
        // mixed over the open face. These mixtures depend on the faces and must be made anew
        // whenever they change.
        number.setAlphaF(0.35f);
        digitFaces_[d] = Blend(faces_.open.rgb(), number);
    }
    emit OverlaysChanged();
}

BoardViewModel::~BoardViewModel() {
    // The commands refer to the model: they go first.
    undo_.clear();
}

// Replaces the board. The commands hold positions and texts of the old board, so the history goes
// first; both signals come last, when grid, selection and overlays agree again. ResetOverlays is
// used because it sends no signal of its own in between.
void BoardViewModel::SetGrid(BoardGrid grid) {
    undo_.clear();
    grid_ = std::move(grid);
    selection_.clear();
    ResetOverlays();
    emit GridReplaced();
    emit OverlaysChanged();
}

// Returns true only when the cell really changed. Setting the text a cell already has adds no step
// to the undo history.
bool BoardViewModel::SetCell(int row, int column, const QByteArray& text) {
    if (!grid_.Contains(row, column)) return false;
    QByteArray before = grid_.Text(row, column);
    if (before == text) return false;
    // The undo stack takes ownership of the command, and push carries out the edit before it
    // returns.
    undo_.push(new SetCellCommand(*this, row, column, std::move(before), text));
    return true;
}

// Every SetCell up to the matching EndStroke becomes a single undo step, so the two calls must
// come in pairs.
void BoardViewModel::BeginStroke() { undo_.beginMacro(QStringLiteral("Set cells")); }

void BoardViewModel::EndStroke() { undo_.endMacro(); }

// The one way to the grid for doing, undoing and redoing an edit. The overlays are left alone
// here, so a result may still describe the board as it was before the edit.
void BoardViewModel::Write(int row, int column, const QByteArray& text) {
    if (!grid_.SetText(row, column, text)) return;
    // QRect takes x before y, so the column comes first.
    emit CellsChanged(QRect(column, row, 1, 1));
    emit Edited();
}

void BoardViewModel::SetLayerVisible(Layer layer, bool visible) {
    if (visible_[int(layer)] == visible) return;
    visible_[int(layer)] = visible;
    emit OverlaysChanged();
}

// Tells whether a layer has a result to show, whether or not the layer is switched on.
bool BoardViewModel::HasLayerData(Layer layer) const {
    switch (layer) {
        case Layer::Solve: return !marks_.empty();
        case Layer::KeyPoints: return !counts_.empty();
        case Layer::Probabilities: return !probabilities_.IsEmpty();
        case Layer::Advice: return advice_.has_value();
        case Layer::Zeros: return !zeroChances_.empty();
    }
    return false;
}

void BoardViewModel::SetSolveMarks(std::vector<SolveMark> marks) {
    marks_ = Fits(marks.size()) ? std::move(marks) : std::vector<SolveMark>();
    // Records which marks occur, so that Legend can ask for a mark without going through the whole
    // board.
    std::fill(std::begin(marked_), std::end(marked_), false);
    for (const SolveMark mark : marks_) marked_[int(mark)] = true;
    emit OverlaysChanged();
}

void BoardViewModel::SetCombinationCounts(std::vector<int> counts, QList<CellPos> keyPoints) {
    QList<KeyPointMark> marks;
    // The counts are read for the key points here, before they are moved into the other overload
    // below. A key point outside the board gets 0 and is dropped there.
    const bool fits = Fits(counts.size());
    for (const CellPos cell : keyPoints) {
        const int count = fits && grid_.Contains(cell.row, cell.column)
                              ? counts[Index(cell.row, cell.column)]
                              : 0;
        marks.append({cell, count});
    }
    SetCombinationCounts(std::move(counts), marks);
}

// Stores the counts with their key points. Both old values are cleared before the size check, so
// refused counts also take the key points and the heat scale with them.
void BoardViewModel::SetCombinationCounts(std::vector<int> counts,
                                          const QList<KeyPointMark>& keyPoints) {
    keyPoints_.clear();
    maxCount_ = 0;
    if (!Fits(counts.size())) {
        counts_.clear();
        emit OverlaysChanged();
        return;
    }
    counts_ = std::move(counts);
    // Starts from 0, so the -1 of cells without a count does not matter, and a board without
    // positive counts keeps a maximum of 0, which Look and Colour take as no heat.
    for (const int count : counts_) maxCount_ = std::max(maxCount_, count);
    for (const KeyPointMark& key : keyPoints) {
        if (grid_.Contains(key.cell.row, key.cell.column)) keyPoints_.insert(key.cell, key.count);
    }
    emit OverlaysChanged();
}

void BoardViewModel::SetProbabilities(std::vector<std::optional<CellProbability>> probabilities) {
    SetProbabilities(Fits(probabilities.size())
                         ? ProbabilityMap::FromCells(grid_.Rows(), grid_.Columns(), probabilities)
                         : ProbabilityMap());
}

void BoardViewModel::SetProbabilities(ProbabilityMap probabilities) {
    // The number of cells alone is not enough: a map of 4 x 6 and a board of 6 x 4 both have 24,
    // yet their rows would not line up.
    probabilities_ = Fits(probabilities.CellCount()) && probabilities.Columns() == grid_.Columns()
                         ? std::move(probabilities)
                         : ProbabilityMap();
    // Must come before the signal, because views that redraw on it read the safest cell.
    FindSafest();
    emit OverlaysChanged();
}

// Finds the cell with the lowest chance of a mine. The start value of 2 lies above any
// probability, so the first cell with a chance is taken; the strict comparison keeps the earliest
// cell in row order when several are equal.
void BoardViewModel::FindSafest() {
    safest_.reset();
    double best = 2;
    for (std::size_t i = 0; i < probabilities_.CellCount(); ++i) {
        const CellProbability* p = probabilities_.At(i);
        if (p && p->value < best) {
            best = p->value;
            // Cells are numbered row by row: with 10 columns, index 23 is row 2, column 3.
            safest_ = CellPos{int(i / std::size_t(grid_.Columns())),
                              int(i % std::size_t(grid_.Columns()))};
        }
    }
}

void BoardViewModel::SetReport(RunReport report) {
    report_ = std::move(report);
    emit OverlaysChanged();
}

// Takes new advice, or none, and rebuilds the tables from it, so that Look, Colour and ToolTip
// find a cell without searching the lists. Cells outside the board are left out of the tables,
// while the advice itself is kept whole.
void BoardViewModel::SetAdvice(std::optional<BoardAdvice> advice) {
    adviceRank_.clear();
    adviceSafe_.clear();
    adviceDead_.clear();
    fiftyFifty_.clear();
    if (advice) {
        auto on = [this](CellPos cell) { return grid_.Contains(cell.row, cell.column); };
        for (qsizetype i = 0; i < advice->moves.size(); ++i) {
            // The rank is the place in the list plus one, not a count of the moves kept. If the
            // second of three moves is off the board, the others have ranks 1 and 3, and ToolTip
            // still finds the third at rank - 1 = 2. A cell listed twice keeps its better rank.
            if (on(advice->moves[i].cell) && !adviceRank_.contains(advice->moves[i].cell))
                adviceRank_.insert(advice->moves[i].cell, int(i + 1));
        }
        for (const CellPos cell : advice->safe) {
            if (on(cell)) adviceSafe_.insert(cell);
        }
        for (const CellPos cell : advice->dead) {
            if (on(cell)) adviceDead_.insert(cell);
        }
        for (const auto& [first, second] : advice->fiftyFifty) {
            if (!on(first) || !on(second)) continue;
            // Stored in both directions, so that either cell leads to its partner. A cell that
            // occurs in several pairs keeps the last one.
            fiftyFifty_.insert(first, second);
            fiftyFifty_.insert(second, first);
        }
    }
    // Moved only now, because the loops above still read it.
    advice_ = std::move(advice);
    emit OverlaysChanged();
}

void BoardViewModel::SetZeroChances(std::vector<float> chances) {
    zeroChances_ = Fits(chances.size()) ? std::move(chances) : std::vector<float>();
    emit OverlaysChanged();
}

std::optional<double> BoardViewModel::ZeroChance(int row, int column) const {
    if (zeroChances_.empty() || !grid_.Contains(row, column)) return std::nullopt;
    const float p = zeroChances_[Index(row, column)];
    // NaN marks a cell that has no chance of its own; it is not the same as a chance of 0.
    if (std::isnan(p)) return std::nullopt;
    return double(p);
}

std::optional<AdvisedCell> BoardViewModel::BestMove() const {
    // The first move has no rank when its cell lies outside the board; then there is no best move,
    // and the second one does not take its place.
    if (!advice_ || advice_->moves.isEmpty() || !adviceRank_.contains(advice_->moves.front().cell))
        return std::nullopt;
    return advice_->moves.front();
}

void BoardViewModel::SetContradiction(std::optional<Contradiction> contradiction) {
    contradictionCells_.clear();
    if (contradiction) {
        for (const CellPos cell : contradiction->cells) {
            if (grid_.Contains(cell.row, cell.column)) contradictionCells_.insert(cell);
        }
    }
    contradiction_ = std::move(contradiction);
    emit OverlaysChanged();
}

// Takes over the results of a run on `input`. If the board has a different size by now they are
// dropped without a signal; edits that keep the size do not stop them.
void BoardViewModel::ApplyAnalysis(const BoardGrid& input, std::vector<SolveMark> marks,
                                   const std::vector<std::int64_t>& counts,
                                   const QList<KeyPointMark>& keyPoints, RunReport report) {
    if (input.Rows() != grid_.Rows() || input.Columns() != grid_.Columns()) return;
    const std::size_t size = std::size_t(input.Rows()) * std::size_t(input.Columns());
    std::vector<int> countValues;
    if (counts.size() == size) {
        // Cells without a number keep -1, which CombinationCount hands on and ToolTip leaves out.
        // A count of 0 is a real result and is shown.
        countValues.assign(size, -1);
        for (int y = 0; y < input.Rows(); ++y) {
            for (int x = 0; x < input.Columns(); ++x) {
                const CellKind kind = input.Kind(y, x);
                if (kind != CellKind::Digit && kind != CellKind::Other) continue;
                const std::size_t i = Index(y, x);
                // Counts can be larger than an int, so they are capped at 2^30: 5,000,000,000 is
                // stored as 1,073,741,824.
                countValues[i] = int(std::clamp<std::int64_t>(counts[i], 0, 1 << 30));
            }
        }
    }
    // Each of the three setters would send OverlaysChanged. Blocking them gives the views one
    // signal, sent when marks, counts and report all belong to the same run.
    QSignalBlocker quiet(this);
    SetSolveMarks(marks.size() == size ? std::move(marks) : std::vector<SolveMark>());
    SetCombinationCounts(std::move(countValues), keyPoints);
    SetReport(std::move(report));
    // Has to come before the emit, or that signal would be blocked as well.
    quiet.unblock();
    emit OverlaysChanged();
}

// Empties all results without a signal, so that the callers choose when to send it. The selection
// and the switches of the layers stay. A new overlay needs its reset here, or SetGrid would carry
// it over to a board of another size.
void BoardViewModel::ResetOverlays() {
    marks_.clear();
    std::fill(std::begin(marked_), std::end(marked_), false);
    counts_.clear();
    maxCount_ = 0;
    keyPoints_.clear();
    probabilities_ = ProbabilityMap();
    safest_.reset();
    report_ = RunReport();
    contradiction_.reset();
    contradictionCells_.clear();
    advice_.reset();
    zeroChances_.clear();
    adviceRank_.clear();
    adviceSafe_.clear();
    adviceDead_.clear();
    fiftyFifty_.clear();
}

void BoardViewModel::ClearOverlays() {
    ResetOverlays();
    emit OverlaysChanged();
}

SolveMark BoardViewModel::Mark(int row, int column) const {
    if (marks_.empty() || !grid_.Contains(row, column)) return SolveMark::None;
    return marks_[Index(row, column)];
}

// Gives -1 in three cases: no counts are held, the cell is outside the board, or the cell has no
// number.
int BoardViewModel::CombinationCount(int row, int column) const {
    if (counts_.empty() || !grid_.Contains(row, column)) return -1;
    return counts_[Index(row, column)];
}

std::optional<CellProbability> BoardViewModel::Probability(int row, int column) const {
    if (!grid_.Contains(row, column)) return std::nullopt;
    return probabilities_.Cell(Index(row, column));
}

// Builds a cell's look from its text and then from one layer after another. A later layer replaces
// the tint, frame or badge of an earlier one instead of mixing with it, so the order of the blocks
// decides what is seen. A cell outside the board gets the default look.
CellLook BoardViewModel::Look(int row, int column) const {
    CellLook look;
    if (!grid_.Contains(row, column)) return look;
    const CellKind kind = grid_.Kind(row, column);
    switch (kind) {
        case CellKind::Unknown: look.face = CellLook::Face::Closed; break;
        case CellKind::Mine: look.face = CellLook::Face::Flag; break;
        case CellKind::Safe: look.safeDot = true; break;
        case CellKind::Blank: break;
        case CellKind::Digit: {
            const int digit = grid_.Digit(row, column);
            look.text = DigitText(digit);
            look.textColour = faces_.digits[std::size_t(std::clamp(digit, 0, 8))];
            break;
        }
        case CellKind::Other:
            // A cell shows a few characters at most: a long text is cut
            // before it is made readable.
            look.text = ShownText(grid_.Text(row, column).left(32));
            look.textColour = faces_.otherText;
            break;
    }

    // The layers, lowest first: the key points, the solve, the probabilities
    // (the solve's badges stay), the cells of a contradiction.
    if (visible_[int(Layer::KeyPoints)] && !counts_.empty()) {
        const int count = counts_[Index(row, column)];
        if (count > 0 && maxCount_ > 0) {
            QColor heat = kHeatColour;
            // The 0.15 keeps the smallest count visible. A cell with 5 combinations where the
            // largest count is 10 gets an alpha of 0.15 + 0.65 * 0.5 = 0.475.
            heat.setAlphaF(float(0.15 + 0.65 * double(count) / double(maxCount_)));
            look.tint = heat;
        }
        if (keyPoints_.contains({row, column})) look.frame = kKeyPointFrame;
    }
    // Marks are drawn only on cells that are still unknown, so a mark disappears as soon as its
    // cell has been given another text.
    if (visible_[int(Layer::Solve)] && !marks_.empty() && kind == CellKind::Unknown) {
        switch (marks_[Index(row, column)]) {
            case SolveMark::Mine:
                look.tint = kMineTint;
                look.badge = QStringLiteral("M");
                break;
            case SolveMark::Safe:
                look.tint = kSafeTint;
                look.badge = QStringLiteral("S");
                break;
            case SolveMark::GuessMine:
                look.tint = kGuessMineTint;
                look.badge = QStringLiteral("gM");
                break;
            case SolveMark::GuessSafe:
                look.tint = kGuessSafeTint;
                look.badge = QStringLiteral("gS");
                break;
            default: break;
        }
    }
    if (visible_[int(Layer::Probabilities)] && !probabilities_.IsEmpty()) {
        if (const CellProbability* p = probabilities_.At(Index(row, column))) {
            look.tint = ProbabilityColour(p->value);
            look.percent = Percent(p->value);
            // Compared exactly on purpose of meaning: a chance that is merely close to 0 or 1 is
            // not certain and gets no such frame.
            if (p->value == 0.0) look.frame = kCertainSafeFrame;
            if (p->value == 1.0) look.frame = kCertainMineFrame;
            // Replaces the frame of a certain cell. Among several cells with a chance of 0, the
            // first is thus framed as the safest and the others as certainly safe.
            if (safest_ && *safest_ == CellPos{row, column}) look.frame = kSafestFrame;
        }
    }
    if (visible_[int(Layer::Zeros)]) {
        if (const auto zero = ZeroChance(row, column)) {
            QColor tint = kZeroColour;
            tint.setAlphaF(float(0.1 + 0.75 * *zero));
            look.tint = tint;
            // With both layers on, the tint shows the chance of a zero while the percentage
            // remains the chance of a mine.
            if (look.percent.isEmpty()) look.percent = Percent(*zero);
        }
    }
    if (visible_[int(Layer::Advice)] && advice_) {
        // The advice: the certainly safe cells, the cells that tell nothing,
        // the 50/50 pairs, and the moves by rank, the recommended one framed.
        const CellPos cell{row, column};
        if (adviceSafe_.contains(cell)) look.frame = kAdviceSafeFrame;
        if (adviceDead_.contains(cell)) {
            // The grey gives way to any tint a lower layer has set, but the badge is replaced in
            // either case.
            if (!look.tint.isValid()) look.tint = kDeadTint;
            look.badge = QStringLiteral("=");
        }
        if (fiftyFifty_.contains(cell)) {
            look.frame = kFiftyFrame;
            look.badge = QStringLiteral("50");
        }
        // Ranks start at 1, so 0 means that the cell is no advised move. The rank replaces the
        // badges set just above, and the best move also replaces the frame of a 50/50 pair.
        if (const int rank = adviceRank_.value(cell, 0); rank > 0) {
            look.badge = QString::number(rank);
            if (rank == 1) {
                look.frame = kBestFrame;
                look.wideFrame = true;
            }
        }
    }
    // Comes last, so that a contradiction wins over every other frame and badge. Only the solver's
    // conflict marks depend on a layer; the cells of a contradiction show even with all layers
    // off.
    if ((visible_[int(Layer::Solve)] && Mark(row, column) == SolveMark::Conflict) ||
        InContradiction(row, column)) {
        look.frame = kConflictFrame;
        look.badge = QStringLiteral("!");
    }
    look.selected = selection_.contains({row, column});
    return look;
}

// Reduces a cell to one colour: the face, the tint mixed over it, and then a frame or the
// selection, each of which replaces the colour altogether.
QRgb BoardViewModel::Colour(int row, int column) const {
    // The same layers as Look, without any text: this runs for every cell of
    // a view zoomed out far.
    const QRgb openFace = faces_.open.rgb();
    const QRgb closedFace = faces_.closed.rgb();
    static const QRgb flagFace = kFlagColour.rgb();
    if (!grid_.Contains(row, column)) return openFace;
    const std::size_t i = Index(row, column);
    const CellKind kind = grid_.Kind(row, column);
    QRgb base = openFace;
    switch (kind) {
        case CellKind::Unknown: base = closedFace; break;
        case CellKind::Mine: base = flagFace; break;
        case CellKind::Digit: {
            // Digit gives 0 to 8 for a cell of this kind, so the index needs no clamping.
            base = digitFaces_[std::size_t(grid_.Digit(row, column))];
            break;
        }
        case CellKind::Other: base = qRgb(0xB0, 0xB0, 0xB0); break;
        default: break;
    }
    // Tints and frames as plain values: no colour object per cell.
    static const QRgb mineTint = kMineTint.rgba();
    static const QRgb safeTint = kSafeTint.rgba();
    static const QRgb guessMineTint = kGuessMineTint.rgba();
    static const QRgb guessSafeTint = kGuessSafeTint.rgba();
    QRgb tint = 0;  // alpha 0: none
    QRgb frame = 0;
    bool framed = false;
    if (visible_[int(Layer::KeyPoints)] && !counts_.empty()) {
        const int count = counts_[i];
        if (count > 0 && maxCount_ > 0) {
            // The same scale as in Look, in steps of 255: half the largest count gives 255 *
            // 0.475, rounded to 121.
            const int alpha = int(std::lround(255.0 * (0.15 + 0.65 * double(count) / double(maxCount_))));
            tint = qRgba(kHeatColour.red(), kHeatColour.green(), kHeatColour.blue(), alpha);
        }
        if (!keyPoints_.isEmpty() && keyPoints_.contains({row, column})) {
            frame = kKeyPointFrame.rgb();
            framed = true;
        }
    }
    // Becomes None when the layer is off, which lets the test for a conflict further down do
    // without a check of its own.
    const SolveMark mark = visible_[int(Layer::Solve)] && !marks_.empty() ? marks_[i] : SolveMark::None;
    if (kind == CellKind::Unknown) {
        if (mark == SolveMark::Mine) tint = mineTint;
        if (mark == SolveMark::Safe) tint = safeTint;
        if (mark == SolveMark::GuessMine) tint = guessMineTint;
        if (mark == SolveMark::GuessSafe) tint = guessSafeTint;
    }
    const CellProbability* chance =
        visible_[int(Layer::Probabilities)] ? probabilities_.At(i) : nullptr;
    if (chance) {
        const double p = chance->value;
        tint = ProbabilityRgba(p);
        if (p == 0.0 || p == 1.0) {
            frame = (p == 0.0 ? kCertainSafeFrame : kCertainMineFrame).rgb();
            framed = true;
        }
        if (safest_ && *safest_ == CellPos{row, column}) {
            frame = kSafestFrame.rgb();
            framed = true;
        }
    }
    if (visible_[int(Layer::Zeros)] && !zeroChances_.empty() && !std::isnan(zeroChances_[i])) {
        tint = qRgba(kZeroColour.red(), kZeroColour.green(), kZeroColour.blue(),
                     int(std::lround(255.0 * (0.1 + 0.75 * double(zeroChances_[i])))));
    }
    if (visible_[int(Layer::Advice)] && advice_) {
        const CellPos cell{row, column};
        if (!adviceSafe_.isEmpty() && adviceSafe_.contains(cell)) {
            frame = kAdviceSafeFrame.rgb();
            framed = true;
        }
        if (!fiftyFifty_.isEmpty() && fiftyFifty_.contains(cell)) {
            frame = kFiftyFrame.rgb();
            framed = true;
        }
        // Only the best move colours its cell. Lower ranks are shown by Look as badges, which have
        // no place in a single colour.
        if (adviceRank_.value(cell, 0) == 1) {
            frame = kBestFrame.rgb();
            framed = true;
        }
    }
    if (mark == SolveMark::Conflict || InContradiction(row, column)) {
        frame = kConflictFrame.rgb();
        framed = true;
    }
    if (qAlpha(tint) > 0) base = Blend(base, tint);
    // A cell this small has no room for an outline, so the frame's colour fills it and hides the
    // tint.
    if (framed) base = frame;
    if (!selection_.isEmpty() && selection_.contains({row, column})) base = kSelectionFrame.rgb();
    return base;
}

// Collects everything known about a cell, one line each. The switches of the layers are not asked,
// so results of a hidden layer appear as well.
QString BoardViewModel::ToolTip(int row, int column) const {
    if (!grid_.Contains(row, column)) return QString();
    QStringList lines;
    // The cell's text is filled in last: chained arg() calls look for markers in the text put in
    // so far, so a "%3" within the cell would otherwise be replaced too.
    lines.append(QStringLiteral("Cell %1,%2: \"%3\"")
                     .arg(row + 1)
                     .arg(column + 1)
                     .arg(ShownText(grid_.Text(row, column))));
    if (const auto p = Probability(row, column)) {
        // Compact: the fraction only when it is short; a long one is copied
        // (Edit > Copy exact chance), never shown.
        const QString decimal = p->decimal.isEmpty() ? QString::number(p->value, 'f', 6) : p->decimal;
        lines.append(p->fraction.isEmpty()
                         ? QStringLiteral("Chance of a mine: %1 = %2 (exact value: copy)")
                               .arg(Percent(p->value, 1), decimal)
                         : QStringLiteral("Chance of a mine: %1 = %2 = %3")
                               .arg(Percent(p->value, 1), p->fraction, decimal));
        if (safest_ && *safest_ == CellPos{row, column}) lines.append(QStringLiteral("The safest cell"));
    }
    switch (Mark(row, column)) {
        case SolveMark::Mine: lines.append(QStringLiteral("Solved: a mine (deduced)")); break;
        case SolveMark::Safe: lines.append(QStringLiteral("Solved: safe (deduced)")); break;
        case SolveMark::GuessMine:
            lines.append(QStringLiteral("Guessed: a mine (set by the key-point search, not certain)"));
            break;
        case SolveMark::GuessSafe:
            lines.append(QStringLiteral("Guessed: safe (set by the key-point search, not certain)"));
            break;
        case SolveMark::Unknown: lines.append(QStringLiteral("Solved: still unknown")); break;
        // Told further down together with the cells of a contradiction, so that a cell in both
        // gets the line once.
        case SolveMark::Conflict: break;
        case SolveMark::Given:
        case SolveMark::None: break;
    }
    if (const auto zero = ZeroChance(row, column))
        lines.append(QStringLiteral("Chance it shows 0 (and opens its neighbours): %1").arg(Percent(*zero, 1)));
    if (advice_) {
        const CellPos cell{row, column};
        if (const int rank = adviceRank_.value(cell, 0); rank > 0) {
            // Within the list because the ranks are rebuilt in SetAdvice together with the advice
            // they count.
            const AdvisedCell& move = advice_->moves[rank - 1];
            QString line = rank == 1 ? QStringLiteral("The best move") : QStringLiteral("Move %1 of the advice").arg(rank);
            line += QStringLiteral(": safe %1, progress %2").arg(Percent(move.safety, 1), Percent(move.progress, 1));
            if (move.winChance)
                line += QStringLiteral(", wins %1%2").arg(Percent(*move.winChance, 1),
                                                         move.exact ? QStringLiteral(" (exact)") : QString());
            lines.append(line);
        }
        if (adviceSafe_.contains(cell)) lines.append(QStringLiteral("Advice: certainly safe"));
        if (adviceDead_.contains(cell)) lines.append(QStringLiteral("Advice: can show only one number (opening it tells nothing)"));
        if (fiftyFifty_.contains(cell)) {
            const CellPos other = fiftyFifty_.value(cell);
            lines.append(QStringLiteral("Advice: a forced 50/50 with cell %1,%2").arg(other.row + 1).arg(other.column + 1));
        }
    }
    if (Mark(row, column) == SolveMark::Conflict || InContradiction(row, column))
        lines.append(QStringLiteral("In the contradiction"));
    if (const int count = CombinationCount(row, column); count >= 0) {
        lines.append(QStringLiteral("Combinations: %1").arg(count));
    }
    if (IsKeyPoint(row, column)) {
        lines.append(QStringLiteral("A key point of the last listing: %1 combinations there")
                         .arg(KeyPointCount(row, column)));
    }
    return lines.join(QLatin1Char('\n'));
}

// Lists the colours now in use: a layer adds entries only when it is switched on and has data. The
// third value of an entry is true for colours drawn as frames and left out for tints.
QList<LegendEntry> BoardViewModel::Legend() const {
    QList<LegendEntry> entries;
    if (visible_[int(Layer::Solve)] && !marks_.empty()) {
        // The marks that occur on this board.
        auto has = [this](SolveMark mark) { return marked_[int(mark)]; };
        if (has(SolveMark::Mine)) entries.append({kMineTint, QStringLiteral("M: deduced mine")});
        if (has(SolveMark::Safe)) entries.append({kSafeTint, QStringLiteral("S: deduced safe")});
        if (has(SolveMark::GuessMine))
            entries.append({kGuessMineTint, QStringLiteral("gM: mine by a guess")});
        if (has(SolveMark::GuessSafe))
            entries.append({kGuessSafeTint, QStringLiteral("gS: safe by a guess")});
        if (has(SolveMark::Unknown))
            entries.append({QColor(0xBD, 0xBD, 0xBD), QStringLiteral("still unknown")});
    }
    if (visible_[int(Layer::Zeros)] && !zeroChances_.empty())
        entries.append({kZeroColour, QStringLiteral("chance it shows 0 (darker: likelier)")});
    if (visible_[int(Layer::Advice)] && advice_) {
        if (!adviceRank_.isEmpty()) {
            entries.append({kBestFrame, QStringLiteral("1: the best move (2, 3, ...: the next)"), true});
        }
        if (!adviceSafe_.isEmpty()) entries.append({kAdviceSafeFrame, QStringLiteral("certainly safe"), true});
        if (!adviceDead_.isEmpty()) entries.append({kDeadTint, QStringLiteral("=: tells nothing")});
        if (!fiftyFifty_.isEmpty()) entries.append({kFiftyFrame, QStringLiteral("50: forced 50/50"), true});
    }
    // Follows the rule in Look: cells of a contradiction are explained even when the solve layer
    // is off.
    if ((visible_[int(Layer::Solve)] && marked_[int(SolveMark::Conflict)]) || !contradictionCells_.isEmpty())
        entries.append({kConflictFrame, QStringLiteral("!: contradiction"), true});
    if (visible_[int(Layer::KeyPoints)] && !counts_.empty()) {
        entries.append({kHeatColour, QStringLiteral("combinations (darker: more)")});
        if (!keyPoints_.isEmpty())
            entries.append({kKeyPointFrame, QStringLiteral("key point of the last listing"), true});
    }
    if (visible_[int(Layer::Probabilities)] && !probabilities_.IsEmpty()) {
        // Has no colour of its own, since the chances run over a whole scale; the fourth value is
        // set for this entry alone.
        entries.append({QColor(), QStringLiteral("chance of a mine"), false, true});
        entries.append({kCertainSafeFrame, QStringLiteral("certainly safe"), true});
        entries.append({kCertainMineFrame, QStringLiteral("certainly a mine"), true});
        entries.append({kSafestFrame, QStringLiteral("safest cell"), true});
    }
    return entries;
}

// Finds the cells named in a message and turns their numbers, which count from 1, into positions
// from 0: "Cell 3,12" gives row 2, column 11. Numbers below 1 or too large for an int are skipped.
// Whether a cell is on the board is not checked here; SelectCells does that.
QList<CellPos> BoardViewModel::CellsOfMessage(const QString& message) {
    static const QRegularExpression cell(QStringLiteral("\\bCell (\\d+),(\\d+)"));
    QList<CellPos> cells;
    auto match = cell.globalMatch(message);
    while (match.hasNext()) {
        const auto m = match.next();
        bool okY = false;
        bool okX = false;
        const int y = m.captured(1).toInt(&okY);
        const int x = m.captured(2).toInt(&okX);
        if (okY && okX && y >= 1 && x >= 1) cells.append({y - 1, x - 1});
    }
    return cells;
}

// Replaces the selection instead of adding to it, so an empty list clears it. Cells outside the
// board are ignored.
void BoardViewModel::SelectCells(const QList<CellPos>& cells) {
    selection_.clear();
    for (const CellPos cell : cells) {
        if (grid_.Contains(cell.row, cell.column)) selection_.insert(cell);
    }
    emit OverlaysChanged();
}

QColor BoardViewModel::ProbabilityColour(double p) { return QColor::fromRgba(ProbabilityRgba(p)); }

// Writes a chance so that rounding never makes it look certain: "0%" and "100%" are kept for
// values at or beyond the ends.
QString BoardViewModel::Percent(double p, int decimals) {
    if (p <= 0.0) return QStringLiteral("0%");
    if (p >= 1.0) return QStringLiteral("100%");
    const double percent = p * 100.0;
    double unit = 1.0;
    for (int i = 0; i < decimals; ++i) unit /= 10.0;
    const QString smallest = QString::number(unit, 'f', decimals);
    const QString largest = QString::number(100.0 - unit, 'f', decimals);
    // With one decimal the unit is 0.1: a chance of 0.0004 is 0.04 percent and reads "<0.1%",
    // 0.9996 reads ">99.9%", and 0.5 reads "50.0%".
    if (percent < unit) return QStringLiteral("<%1%").arg(smallest);
    if (percent > 100.0 - unit) return QStringLiteral(">%1%").arg(largest);
    return QString::number(percent, 'f', decimals) + QLatin1Char('%');
}

// Always takes the light faces, whatever SetFaces has chosen, because a static function has no
// model to ask.
QColor BoardViewModel::DigitColour(int digit) {
    static const BoardFaces light = BoardFaces::Light();
    return light.digits[std::size_t(std::clamp(digit, 0, 8))];
}

}  // namespace interface
