// What the board view shows, apart from how it is painted: the board's
// cells, the edits made to them (with undo and redo), and the overlay layers
// that an analysis of the board fills in:
//
// - the solve: each unknown cell as the solve run left it (a mine or safe
//   cell of the first deduction, one set by a guess of the key-point search
//   or deduced after one, still unknown), and the cells of the run's first
//   contradiction;
// - the key points: each numbered cell's combination count as a heat map,
//   the key points of the last listing framed;
// - the mine probabilities: each unknown cell coloured from safe to mine,
//   the certain cells marked, the safest cell framed;
// - the report: the run's statistics and messages, for the side pane.
//
// Every look is data (CellLook, Legend), so the model is tested without a
// display; BoardCanvas only paints what it says.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "board_faces.hpp"
#include "board_grid.hpp"
#include "probability_map.hpp"

namespace interface {

// A cell's place: the row and the column, from 0.
struct CellPos {
    int row = 0;
    int column = 0;
    friend bool operator==(CellPos a, CellPos b) { return a.row == b.row && a.column == b.column; }
};
inline size_t qHash(CellPos cell, size_t seed = 0) {
    return ::qHash((quint64(quint32(cell.row)) << 32) | quint32(cell.column), seed);
}

// A key point of a listing and its combination count there.
struct KeyPointMark {
    CellPos cell;
    int count = 0;
};

// What the solve made of a cell.
enum class SolveMark : std::uint8_t {
    None,       // no solve shown
    Given,      // not an unknown cell of the board the run was given
    Unknown,    // still unknown after the run
    Mine,       // deduced to be a mine by the first deduction
    Safe,       // deduced to be safe by the first deduction
    GuessMine,  // a mine placed by a guess of the search, or deduced after one
    GuessSafe,  // safe after a guess of the search
    Conflict,   // a cell of the first contradiction
};

enum class Layer : int { Solve, KeyPoints, Probabilities, Advice, Zeros };
inline constexpr int kLayerCount = 5;

// A move the player's advice lists.
struct AdvisedCell {
    CellPos cell;
    double safety = 0;                // chance the cell is safe
    double progress = 0;              // chance its number proves another cell safe
    std::optional<double> winChance;  // chance of winning by opening it, then best play
    bool exact = false;               // the win chance from a complete search
};

// The player's advice on the board: the moves best first (the first is the
// recommended one), the cells certainly safe, the covered cells whose number
// is already determined (opening them tells nothing), the forced 50/50 pairs.
struct BoardAdvice {
    QList<AdvisedCell> moves;
    QList<CellPos> safe;
    QList<CellPos> dead;
    QList<std::pair<CellPos, CellPos>> fiftyFifty;
};

// Why the board admits no placement of mines, and the cells that show it:
// those the first contradiction names, and the cells of the edit that made
// it. Framed on whatever layers are shown, none included.
struct Contradiction {
    QString text;
    QList<CellPos> cells;
};

// The statistics and messages of one analysis, for the side pane.
struct RunReport {
    QList<std::pair<QString, QString>> statistics;  // name, value as text
    QStringList messages;
    QString error;  // what failed, when the run failed
};

struct CellLook {
    enum class Face : std::uint8_t { Closed, Flag, Open };
    Face face = Face::Open;
    QString text;           // drawn in the middle of the cell
    QColor textColour;
    QColor tint;            // laid over the face; invalid for none
    QColor frame;           // drawn around the cell; invalid for none
    bool wideFrame = false; // the frame drawn twice as wide (the best move)
    QString badge;          // drawn small in the upper left corner
    QString percent;        // the chance of a mine, drawn when the cell is large enough
    bool selected = false;  // one of the selected cells
    bool safeDot = false;   // an "N" cell: a small dot tells it from a blank one
};

struct LegendEntry {
    QColor colour;
    QString text;
    bool frame = false;  // a framed cell rather than a filled one
    bool scale = false;  // the probability scale, from 0 to 1, with ticks
};

class BoardViewModel : public QObject {
    Q_OBJECT

public:
    explicit BoardViewModel(QObject* parent = nullptr);
    ~BoardViewModel() override;

    const BoardGrid& Grid() const noexcept { return grid_; }
    // Replaces the board: the overlays, the selection and the undo history go.
    void SetGrid(BoardGrid grid);

    // Edits, each one step of the undo history. A stroke (a drag across
    // cells) is one step however many cells it sets.
    QUndoStack* UndoStack() noexcept { return &undo_; }
    // Sets a cell's text; false when the cell is outside the board or
    // already holds it.
    bool SetCell(int row, int column, const QByteArray& text);
    void BeginStroke();
    void EndStroke();

    // Which layers are shown.
    bool LayerVisible(Layer layer) const { return visible_[int(layer)]; }
    void SetLayerVisible(Layer layer, bool visible);
    // Whether a layer has anything to show.
    bool HasLayerData(Layer layer) const;

    // The overlays. Each vector holds a value per cell in reading order; one
    // of another size clears its layer.
    void SetSolveMarks(std::vector<SolveMark> marks);
    // The combination count of each numbered cell (-1 for every other cell),
    // and the key points (each with the cell's count).
    void SetCombinationCounts(std::vector<int> counts, QList<CellPos> keyPoints);
    void SetCombinationCounts(std::vector<int> counts, const QList<KeyPointMark>& keyPoints);
    void SetProbabilities(std::vector<std::optional<CellProbability>> probabilities);
    // The same from the classes the engine found; a map of another shape
    // clears the layer.
    void SetProbabilities(ProbabilityMap probabilities);
    void SetReport(RunReport report);
    // None: no advice for this board.
    void SetAdvice(std::optional<BoardAdvice> advice);
    const std::optional<BoardAdvice>& Advice() const noexcept { return advice_; }
    // The recommended move; none without advice or when nothing is covered.
    std::optional<AdvisedCell> BestMove() const;
    // The chance that each cell shows a 0 when opened, in reading order (NaN
    // for none); a vector of another size clears the layer.
    void SetZeroChances(std::vector<float> chances);
    std::optional<double> ZeroChance(int row, int column) const;
    // None: the board is consistent, or not known to be otherwise.
    void SetContradiction(std::optional<Contradiction> contradiction);
    const std::optional<Contradiction>& CurrentContradiction() const noexcept { return contradiction_; }
    bool InContradiction(int row, int column) const {
        return !contradictionCells_.isEmpty() && contradictionCells_.contains({row, column});
    }
    // Fills the solve, the key points and the report from an in-memory solve
    // run on `input`: a mark per cell (empty when the run failed), the
    // combination counts of the first listing per cell (0 for cells that are
    // not numbered; empty when the run failed before it), the key points of
    // the last listing with their counts there. Ignored when `input` is no
    // longer the board's shape.
    void ApplyAnalysis(const BoardGrid& input, std::vector<SolveMark> marks,
                       const std::vector<std::int64_t>& counts, const QList<KeyPointMark>& keyPoints,
                       RunReport report);
    // Drops every overlay.
    void ClearOverlays();

    SolveMark Mark(int row, int column) const;
    // -1 for a cell without a count.
    int CombinationCount(int row, int column) const;
    bool IsKeyPoint(int row, int column) const { return keyPoints_.contains({row, column}); }
    // A key point's combination count in its listing; -1 for any other cell.
    int KeyPointCount(int row, int column) const { return keyPoints_.value({row, column}, -1); }
    std::optional<CellProbability> Probability(int row, int column) const;
    const ProbabilityMap& Probabilities() const noexcept { return probabilities_; }
    // The unknown cell least likely to hold a mine (the first in reading
    // order among equals); none without probabilities.
    std::optional<CellPos> SafestCell() const { return safest_; }
    const RunReport& Report() const noexcept { return report_; }

    // How a cell is drawn with the layers shown.
    CellLook Look(int row, int column) const;
    // One colour standing for the whole cell, for views too small for texts.
    QRgb Colour(int row, int column) const;
    // What hovering over a cell tells.
    QString ToolTip(int row, int column) const;
    // The entries explaining the layers shown.
    QList<LegendEntry> Legend() const;

    // The cells a message names ("Cell 3,5 ..." names row 2, column 4).
    static QList<CellPos> CellsOfMessage(const QString& message);
    void SelectCells(const QList<CellPos>& cells);
    const QSet<CellPos>& Selection() const noexcept { return selection_; }

    // The usual colour of a number.
    static QColor DigitColour(int digit);
    // The faces the cells are drawn with (light, or dark for a dark palette).
    const BoardFaces& Faces() const noexcept { return faces_; }
    void SetFaces(const BoardFaces& faces);
    // The colour of a chance of a mine, on the scale of the probability layer.
    static QColor ProbabilityColour(double p);
    // A chance as a percentage with `decimals` decimals; a chance that is
    // not exactly 0 or 1 never reads as 0% or 100% ("<1%", ">99%").
    static QString Percent(double p, int decimals = 0);

signals:
    // Cells within `cells` (x: columns, y: rows) changed their text.
    void CellsChanged(const QRect& cells);
    // Another board took the place of the old one.
    void GridReplaced();
    // An overlay, a layer's visibility or the selection changed.
    void OverlaysChanged();
    // The board's texts changed by an edit, an undo or a redo.
    void Edited();

private:
    // Every overlay dropped, without a signal.
    void ResetOverlays();
    class SetCellCommand;
    friend class SetCellCommand;

    void Write(int row, int column, const QByteArray& text);
    bool Fits(std::size_t size) const {
        return size == std::size_t(grid_.Rows()) * std::size_t(grid_.Columns());
    }
    std::size_t Index(int row, int column) const {
        return std::size_t(row) * std::size_t(grid_.Columns()) + std::size_t(column);
    }
    void FindSafest();

    BoardGrid grid_;
    BoardFaces faces_;
    std::array<QRgb, 9> digitFaces_{};  // a number's cell as one colour
    QUndoStack undo_;
    bool visible_[kLayerCount] = {true, true, true, false, false};
    std::vector<SolveMark> marks_;
    bool marked_[8] = {};  // which SolveMark values occur in marks_
    std::vector<int> counts_;
    int maxCount_ = 0;
    QHash<CellPos, int> keyPoints_;
    ProbabilityMap probabilities_;
    std::optional<CellPos> safest_;
    RunReport report_;
    std::optional<BoardAdvice> advice_;
    std::vector<float> zeroChances_;
    QHash<CellPos, int> adviceRank_;  // 1 for the recommended move, 2 for the next, ...
    QSet<CellPos> adviceSafe_;
    QSet<CellPos> adviceDead_;
    QHash<CellPos, CellPos> fiftyFifty_;  // each cell of a pair, to the other
    std::optional<Contradiction> contradiction_;
    QSet<CellPos> contradictionCells_;
    QSet<CellPos> selection_;
};

}  // namespace interface
