#pragma once

/// @brief The in-memory model of the one open board layout.
///
/// Units: coordinates, widths, sizes and radii are 32-bit floats in the units of the input files,
/// x to the right and y upwards, never converted. Copper layers are numbered 1 (top) to
/// `LayerCount` (bottom); a record lies on layer L when FirstLayer <= L <= LastLayer. Colours are
/// 0x00BBGGRR. Text is 8-bit as read.
///
/// Storage: records live in contiguous stores (`PinStore`, `ViaStore`, `LineStore`) and refer to
/// each other by 32-bit indices (`kNone` = no record). The per-net and per-part lists are singly
/// linked through the records' `Next` index with each new record put at the head, so walking a
/// list visits its records in reverse file order, the order every view has always shown.

#include "namelist.h"

#include <QString>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace parvix {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const PointF&, const PointF&) = default;
};

/// One net. `Pins`, `Vias` and `Lines` are list heads (indices into the board's stores).
struct TNetPoint {
    std::string Name = {};
    Index Pins = kNone;
    Index Vias = kNone;
    Index Lines = kNone;
    std::int32_t Tag = 0;
};

/// One pin of a component.
struct TPinPoint {
    Index Net = kNone;
    float X = 0.0f;
    float Y = 0.0f;
    /// >= 0: pad rotation in degrees relative to the part's Rotation; -90 / -180: no rotation
    /// column, pick between the two axis-parallel orientations of a rectangular pad.
    std::int32_t PadAngle = 0;
    Index Next = kNone;
    std::string PinName = {}; ///< designator, "-", pin number
    std::string PadStackName = {};
    std::int32_t SymRotation = 0;
    /// Side code from the neutral file (1 top, 999 bottom, 0 unknown) until reconciliation
    /// resolves it to a layer range.
    std::int32_t FirstLayer = 0;
    std::int32_t LastLayer = 0;
    std::string PadShape = {}; ///< pad on the top copper layer: "CIRCLE", "RECTANGLE", other
    float PadWidth = 0.0f;
    float PadHeight = 0.0f;
    float PadOffsetX = 0.0f;
    float PadOffsetY = 0.0f;
    Index PartIndex = kNone; ///< position in CompList, or kNone
};

/// One via.
struct TViaPoint {
    Index Net = kNone;
    float X = 0.0f;
    float Y = 0.0f;
    Index Next = kNone;
    Index PadStackIndex = kNone; ///< position in PadStackList
};

/// Graphic layers a board can have: an element keeps its layer's position in 16 bits, which
/// holds the line store of a big board (its biggest block of memory) to 40 bytes an element.
inline constexpr Index kMaxGraphicLayers = 32767;

/// One line (Kind 0) or arc (Kind 1) of the geometry. The arc fields are 0 for a line.
struct TLinePoint {
    std::uint8_t Kind = 0;
    std::uint8_t Clockwise = 0; ///< arc only: 1 for "CLOCKWISE"
    /// Position of its graphic layer in LayerList, below kMaxGraphicLayers.
    std::int16_t LayerIndex = kNone;
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    float Width = 0.0f;
    Index Next = kNone;
    float CenterX = 0.0f;
    float CenterY = 0.0f;
    float Radius = 0.0f;
};

/// One component. Its designator is its key in CompList.
struct TComPoint {
    float X = 0.0f;
    float Y = 0.0f;
    std::string PartNumber = {};
    std::string PartName = {};
    std::string Value = {};
    std::string Value2 = {};
    Index Outline = kNone; ///< list head into LineStore
    std::int32_t Side = 1; ///< 1 top, LayerCount bottom
    std::int32_t Rotation = 0;
    std::int32_t BomMatch = 0;
};

/// One pad stack. A stack that never received a pad row keeps 999..0 and is on no layer.
struct TPadStackInfo {
    std::int32_t FirstLayer = 999;
    std::int32_t LastLayer = 0;
    /// Round-pad width per copper layer (index = layer - 1); empty until the first pad row.
    std::vector<float> Diameters = {};
};

/// One graphic layer (a pair of class and subclass of the geometry rows).
struct TLayerInfo {
    std::uint8_t Shown = 0;
    std::uint32_t Color = 0x808080;
    std::int32_t CopperLayer = 0;
    std::int32_t Index = kNone; ///< its own position in LayerList
};

struct TOutlinePoint {
    float X = 0.0f;
    float Y = 0.0f;
};

/// One entry of the additional-layers list: its text ("CLASS-SUBCLASS", after the wiring reader's
/// closing pass possibly "* Layer n = CLASS-SUBCLASS" or "* CLASS-SUBCLASS") and its graphic layer.
struct LayerPanelItem {
    std::string Text = {};
    Index Layer = kNone; ///< position in LayerList
};

/// @brief Walks one linked list of a store: `for (auto& pin : board.pinsOf(net))`.
template <class Store> class LinkedList {
public:
    using Record = std::remove_reference_t<decltype(std::declval<Store&>()[0])>;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Record>;
        using difference_type = std::ptrdiff_t;
        using pointer = Record*;
        using reference = Record&;

        iterator() = default;
        iterator(Store* store, Index i) : mStore(store), mIndex(i) {}
        Record& operator*() const { return (*mStore)[static_cast<std::size_t>(mIndex)]; }
        Record* operator->() const { return &**this; }
        iterator& operator++() {
            mIndex = (**this).Next;
            return *this;
        }
        iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        /// Position of the current record in its store.
        Index index() const noexcept { return mIndex; }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.mIndex == b.mIndex;
        }

    private:
        Store* mStore = nullptr;
        Index mIndex = kNone;
    };

    LinkedList(Store& store, Index head) : mStore(&store), mHead(head) {}
    iterator begin() const { return iterator(mStore, mHead); }
    iterator end() const { return iterator(mStore, kNone); }
    bool empty() const { return mHead == kNone; }

private:
    Store* mStore;
    Index mHead;
};

/// @brief The component list: designator -> TComPoint.
///
/// While loading it is sorted by designator (ignoring letter case) and refuses duplicates; its
/// indices are then stable handles in creation order and `order()` gives the sorted order.
/// `makeUnsorted()` fixes the sorted order as the positions for good: from then on an index is
/// the component's position in the list (what a pin's PartIndex holds), `order()` is 0..n-1, and
/// designators may be renamed in place.
class ComponentList {
public:
    Index size() const noexcept { return static_cast<Index>(mComps.size()); }
    bool empty() const noexcept { return mComps.empty(); }
    bool sorted() const noexcept { return mSorted; }

    Index find(std::string_view designator) const;
    /// Adds a component; throws parvix::Error on a duplicate designator while sorted.
    Index add(std::string designator, TComPoint comp);

    TComPoint& operator[](Index i) { return mComps.at(static_cast<std::size_t>(i)); }
    const TComPoint& operator[](Index i) const { return mComps.at(static_cast<std::size_t>(i)); }
    const std::string& name(Index i) const { return mNames.at(static_cast<std::size_t>(i)); }

    /// Indices in list order.
    std::vector<Index> order() const;
    /// Fixes the current sorted order as the positions; afterwards the list keeps its order.
    void makeUnsorted();
    /// Renames the entry at i (only once unsorted). The caller keeps designators unique.
    void rename(Index i, std::string designator);
    /// Empties the list; it is sorted again.
    void clear();

private:
    std::vector<std::string> mNames;
    std::vector<TComPoint> mComps;
    detail::FoldMap mIndex;
    bool mSorted = true;
};

/// @brief The etch of every net sorted by graphic layer, for drawing one layer without walking all
/// of them. Within a net's run of one layer the elements keep their list order, so a drawing that
/// takes the runs it needs (merging runs by descending store position where several layers are
/// drawn: each list holds its elements in descending store order) visits exactly the elements of
/// the full walk, in the same order.
struct NetLineIndex {
    struct Run {
        Index Layer = kNone; ///< position in LayerList
        std::uint32_t Begin = 0;
        std::uint32_t End = 0; ///< into Elements
    };
    std::vector<Index> Elements;        ///< LineStore positions
    std::vector<Run> Runs;              ///< per net, in ascending layer
    std::vector<std::uint32_t> NetRuns; ///< net n's runs are NetRuns[n] .. NetRuns[n + 1]
};

/// @brief The board model: every table of the open layout. One object, owned by the program's
/// main window (or the CLI), read by every view.
class Board {
public:
    Board();

    // --- the model's tables ---
    std::vector<TNetPoint> NetList; ///< nets in order of first appearance
    NetNameIndex NetIndex;          ///< net name -> position in NetList
    ComponentList CompList;
    NamedList<TPadStackInfo> PadStackList; ///< pad stacks in order of first reference
    NameList LayerNameList;                ///< copper layer names, index i = layer i+1
    NamedList<TLayerInfo> LayerList;       ///< "CLASS-SUBCLASS" -> graphic layer
    Index FreeLines = kNone;               ///< list head into LineStore
    std::vector<TOutlinePoint> BoardOutline;
    std::int32_t LayerCount = 2;
    PointF BoardMin;
    PointF BoardMax;
    PointF OutlineMin;
    PointF OutlineMax;
    bool ValuesHidden = false;
    /// Set when the neutral file was read to its end; the wiring reader only runs then.
    bool NeutralFileRead = false;
    /// The additional-layers list in display order (rebuilt by the wiring reader).
    std::vector<LayerPanelItem> LayerPanel;
    /// Set by the wiring reader when a graphic layer matched a copper layer ("Wires" enabled).
    bool WiringMatched = false;
    /// Set while the wiring file is read; pointer handlers ignore the board meanwhile.
    bool Loading = false;

    // --- names of what is open ---
    QString NeuFileName;      ///< neutral member or file name
    QString NeuContainerPath; ///< archive path, or the neutral file's full path
    QString BomFileName;      ///< chosen bill of materials; empty when none
    QString BomContainerPath;

    // --- record stores behind the linked lists ---
    std::vector<TPinPoint> PinStore;
    std::vector<TViaPoint> ViaStore;
    std::vector<TLinePoint> LineStore;

    /// Empties the whole model; CompList is sorted again.
    void reset();

    /// Appends a net to NetList and NetIndex; returns its position.
    Index addNet(std::string name);
    /// Puts a pin at the head of its net's pin list (pin.Net must be set).
    Index addPin(TPinPoint&& pin);
    Index addPin(const TPinPoint& pin) { return addPin(TPinPoint(pin)); }
    /// Puts a via at the head of its net's via list (via.Net must be set).
    Index addVia(TViaPoint via);
    /// Makes room in LineStore for `count` elements in all, in memory taken in large pages where
    /// the system offers them (the store of a big board is its biggest block).
    void reserveLines(std::size_t count);
    /// Puts a line at the head of the list whose head is `head` (a net's Lines, a part's Outline
    /// or FreeLines).
    Index addLine(Index& head, TLinePoint line);

    /// Net position by name (ignoring case), or kNone.
    Index findNet(std::string_view name) const { return NetIndex.find(name); }
    /// Copper layer number of a name (ignoring case): position + 1, 0 when absent.
    std::int32_t copperLayerOf(std::string_view name) const {
        return LayerNameList.indexOf(name) + 1;
    }

    LinkedList<std::vector<TPinPoint>> pinsOf(const TNetPoint& net) { return {PinStore, net.Pins}; }
    LinkedList<const std::vector<TPinPoint>> pinsOf(const TNetPoint& net) const {
        return {PinStore, net.Pins};
    }
    LinkedList<std::vector<TViaPoint>> viasOf(const TNetPoint& net) { return {ViaStore, net.Vias}; }
    LinkedList<const std::vector<TViaPoint>> viasOf(const TNetPoint& net) const {
        return {ViaStore, net.Vias};
    }
    LinkedList<std::vector<TLinePoint>> lines(Index head) { return {LineStore, head}; }
    LinkedList<const std::vector<TLinePoint>> lines(Index head) const { return {LineStore, head}; }

    /// Every pin in walk order: nets in NetList order, each net's pins in list order.
    template <class F> void forEachPin(F&& f) const {
        for (const TNetPoint& net : NetList)
            for (const TPinPoint& pin : pinsOf(net))
                f(pin);
    }
    template <class F> void forEachPin(F&& f) {
        for (TNetPoint& net : NetList)
            for (TPinPoint& pin : pinsOf(net))
                f(pin);
    }

    Index pinIndex(const TPinPoint& pin) const {
        return static_cast<Index>(&pin - PinStore.data());
    }
    Index viaIndex(const TViaPoint& via) const {
        return static_cast<Index>(&via - ViaStore.data());
    }

    /// Number of elements in one linked line list.
    Index countLines(Index head) const;

    /// The nets' etch by layer, built on first use after the lines changed.
    const NetLineIndex& netLineIndex() const;

private:
    mutable NetLineIndex mNetLineIndex;
    mutable std::uint64_t mNetLineIndexGeneration = ~std::uint64_t{0};
    mutable std::size_t mNetLineIndexSize = 0;
    std::uint64_t mLineGeneration = 0;
};

/// True when walk order is (net position, descending store position): every net's list holds
/// exactly the pins that name the net, from the last in the store down to the first, as the
/// board's builders make the lists. Checked in store order, without walking the lists.
bool pinListsRunDownTheStore(const Board& board);

} // namespace parvix
