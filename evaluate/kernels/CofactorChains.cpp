#include "evaluate/kernels/CofactorChains.h"

#include "evaluate/kernels/EliminationSteps.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kernel {
namespace {

using Clock = std::chrono::steady_clock;

// The trunk keeps its state before every k-th step, k = ceil(n / 24): about 8 n^2 doubles in
// all, where every state would be n^3 / 3. A chain replays at most k - 1 steps to its start.
constexpr std::int32_t kKeptPerRow = 24;

// A piece of work holds at most this many minors: a zero pivot in a chain sends the minors
// after it back to an early state, and no piece may then grow long.
constexpr std::int32_t kMostMinorsPerPiece = 4;

constexpr std::int32_t kNoRow = std::numeric_limits<std::int32_t>::max();

std::size_t Size(std::int32_t rows, std::int32_t cols) {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

// The elimination of A itself, run once on the calling thread.
struct Trunk {
    elimination::RowKernels kernels{};
    std::int32_t n = 0;
    // The deepest state the chains start from: the first step whose pivot is zero, else n - 2.
    std::int32_t deepest = 0;
    bool zeroPivot = false;
    // kept[q] holds rows and columns q * every to n - 1 before step q * every.
    std::int32_t every = 1;
    std::vector<std::vector<double>> kept;
    std::vector<double> pivots; // pivots[s] for s < deepest
};

// The updates of one step below the pivot (p, p) of a rows x cols block.
double StepCost(std::int32_t rows, std::int32_t cols, std::int32_t p) {
    return static_cast<double>(rows - p - 1) * static_cast<double>(cols - p);
}

// The updates of a minor's own elimination from a block of m x m, and the copy of its block.
double MinorCost(std::int32_t m) {
    const double x = m;
    return x * x * x / 3.0 + 2.0 * x * x + 8.0;
}

// The trunk's updates up to step `to`.
double TrunkCost(std::int32_t n, std::int32_t to) {
    double cost = 0.0;
    for (std::int32_t s = 0; s < to; ++s)
        cost += StepCost(n, n, s);
    return cost;
}

// The share of the whole work that the trunk takes when no pivot is zero: the chains' steps
// and the minors' own eliminations, each as MakeChains weighs them.
double TrunkShare(std::int32_t n) {
    const double trunk = TrunkCost(n, n - 2);
    double rest = 0.0;
    for (std::int32_t removed = 0; removed < n; ++removed) {
        for (std::int32_t s = removed; s < n - 2; ++s)
            rest += 2.0 * StepCost(n - removed - 1, n - removed, s - removed);
        for (std::int32_t other = removed; other < n; ++other)
            rest += 2.0 * MinorCost(n - 1 - std::min(other, n - 2));
    }
    return trunk / (trunk + rest);
}

// False when keepGoing stops it. keepGoing hears the share of the trunk done times `share`.
bool RunTrunk(const DoubleMatrix& a, Trunk& trunk, const KeepGoing& keepGoing,
              std::chrono::milliseconds reportEvery, double share) {
    const std::int32_t n = a.rows();
    trunk.n = n;
    const double total = TrunkCost(n, n - 2);
    double done = 0.0;
    trunk.every = (n + kKeptPerRow - 1) / kKeptPerRow;
    std::vector<double> w(a.data(), a.data() + Size(n, n));
    auto lastReport = Clock::now();
    for (std::int32_t s = 0;; ++s) {
        if (s % trunk.every == 0) {
            const std::int32_t k = n - s;
            std::vector<double>& keep = trunk.kept.emplace_back(Size(k, k));
            for (std::int32_t r = 0; r < k; ++r)
                std::memcpy(keep.data() + Size(r, k), w.data() + Size(s + r, n) + s,
                            Size(k, 1) * sizeof(double));
        }
        if (s == n - 2) {
            trunk.deepest = s;
            return true;
        }
        const double pivot = w[Size(s, n) + s];
        if (pivot == 0.0) {
            trunk.deepest = s;
            trunk.zeroPivot = true;
            return true;
        }
        trunk.pivots.push_back(pivot);
        EliminateBelow(trunk.kernels, w.data(), n, n, n, s);
        done += StepCost(n, n, s);
        if (keepGoing && Clock::now() - lastReport >= reportEvery) {
            if (!keepGoing(share * std::min(1.0, done / total)))
                return false;
            lastReport = Clock::now();
        }
    }
}

struct MinorTask {
    std::int32_t row;
    std::int32_t col;
    // The minor's steps below `from` are its chain's; from there on they are its own.
    std::int32_t from;
};

// What a piece of work takes from its chain: for each of its minors the step its block starts
// at, and the blocks, each m x m for m = n - 1 - start, one after another.
struct Blocks {
    std::vector<std::int32_t> start;
    std::vector<double> values;
};

// The elimination of A without one row (for the minors (removed, j), j >= removed) or without
// one column (for the minors (i, removed), i > removed), carried forward under its mutex by the
// pieces of work, in order, as they take their minors' blocks.
struct Chain {
    bool withoutRow = true;
    std::int32_t removed = 0;
    // The trunk's step it starts from.
    std::int32_t origin = 0;
    std::vector<MinorTask> minors;  // `from` ascending
    std::vector<std::int32_t> cuts; // the first minor of each piece, then minors.size()
    // The updates of each piece, its minors' own and the chain's steps it takes, and of all.
    std::vector<double> pieceCost;
    double cost = 0.0;
    // The blocks of each piece that a later piece took from the chain first, until it comes.
    std::unique_ptr<Blocks[]> parked;

    std::mutex mutex;
    // The rows and columns from `origin` on, before step `at` (-1 before the start).
    std::vector<double> state;
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::int32_t at = -1;
    // The pivot of step `at` is zero: its minors rotate there, each on its own.
    bool stalled = false;
    // An exception left the state half made.
    bool failed = false;
    std::int32_t nextPiece = 0;
    // pivots[s - origin] for origin <= s < at; sized at the start, so that a piece may read the
    // pivots below its blocks after it has let the mutex go.
    std::vector<double> pivots;

    std::int32_t Pieces() const { return static_cast<std::int32_t>(cuts.size()) - 1; }
};

void Start(Chain& chain, const Trunk& trunk) {
    const std::int32_t n = trunk.n;
    const std::int32_t o = chain.origin;
    const std::int32_t q = o / trunk.every;
    const std::int32_t base = q * trunk.every;
    const std::int32_t size = n - base;
    std::vector<double> replayed;
    const double* from = trunk.kept[static_cast<std::size_t>(q)].data();
    if (base < o) {
        replayed = trunk.kept[static_cast<std::size_t>(q)];
        for (std::int32_t s = base; s < o; ++s)
            EliminateBelow(trunk.kernels, replayed.data(), size, size, size, s - base);
        from = replayed.data();
    }
    const std::int32_t k = n - o;
    const std::int32_t skip = chain.removed - o;
    chain.rows = chain.withoutRow ? k - 1 : k;
    chain.cols = chain.withoutRow ? k : k - 1;
    chain.state.resize(Size(chain.rows, chain.cols));
    double* to = chain.state.data();
    for (std::int32_t r = 0; r < k; ++r) {
        const double* row = from + Size(o - base + r, size) + (o - base);
        if (chain.withoutRow) {
            if (r == skip)
                continue;
            std::memcpy(to, row, Size(k, 1) * sizeof(double));
        } else {
            std::memcpy(to, row, Size(skip, 1) * sizeof(double));
            std::memcpy(to + skip, row + skip + 1, Size(k - 1 - skip, 1) * sizeof(double));
        }
        to += chain.cols;
    }
    chain.pivots.assign(static_cast<std::size_t>(std::max(0, n - 2 - o)), 0.0);
    chain.at = o;
}

void Advance(Chain& chain, const Trunk& trunk, std::int32_t to) {
    while (chain.at < to && !chain.stalled) {
        const std::int32_t p = chain.at - chain.origin;
        const double pivot = chain.state[Size(p, chain.cols) + p];
        if (pivot == 0.0) {
            chain.stalled = true;
            return;
        }
        chain.pivots[static_cast<std::size_t>(p)] = pivot;
        EliminateBelow(trunk.kernels, chain.state.data(), chain.cols, chain.rows, chain.cols, p);
        ++chain.at;
    }
}

// Appends the block of `task`: its minor's rows and columns from the chain's step `at` on, as
// its own elimination would have them before that step.
void TakeBlock(const Chain& chain, std::int32_t n, const MinorTask& task, Blocks& blocks,
               std::size_t& used) {
    const std::int32_t t = chain.at;
    const std::int32_t o = chain.origin;
    const std::int32_t m = n - 1 - t;
    // The chain left out one of the two; the minor leaves out the other, at or after t.
    const std::int32_t skipRow = chain.withoutRow ? kNoRow : task.row;
    const std::int32_t left = chain.withoutRow ? task.col - t : m;
    const std::size_t need = used + Size(m, m);
    if (blocks.values.size() < need)
        blocks.values.resize(need);
    double* to = blocks.values.data() + used;
    for (std::int32_t a = 0; a < m; ++a) {
        const std::int32_t r = t + a;
        const std::int32_t source = r < skipRow ? r : r + 1;
        const double* from = chain.state.data() + Size(source - o, chain.cols) + (t - o);
        std::memcpy(to, from, Size(left, 1) * sizeof(double));
        std::memcpy(to + left, from + left + 1, Size(m - left, 1) * sizeof(double));
        to += m;
    }
    used = need;
}

// Carries the chain through the minors of one piece, giving their blocks to `blocks`.
void TakePiece(Chain& chain, const Trunk& trunk, std::int32_t piece, Blocks& blocks) {
    if (chain.at < 0)
        Start(chain, trunk);
    const std::int32_t begin = chain.cuts[static_cast<std::size_t>(piece)];
    const std::int32_t end = chain.cuts[static_cast<std::size_t>(piece) + 1];
    blocks.start.assign(static_cast<std::size_t>(end - begin), -1);
    std::size_t used = 0;
    for (std::int32_t k = begin; k < end; ++k) {
        const MinorTask& task = chain.minors[static_cast<std::size_t>(k)];
        Advance(chain, trunk, task.from);
        blocks.start[static_cast<std::size_t>(k - begin)] = chain.at;
        TakeBlock(chain, trunk.n, task, blocks, used);
    }
}

struct Worker {
    Blocks blocks;
    BlockScratch scratch;
};

struct Shared {
    const Trunk& trunk;
    std::vector<Chain>& chains;
    // (chain, piece) of each item.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& order;
    DoubleMatrix& c;
};

void RunPiece(const Shared& shared, std::size_t item, Worker& worker) {
    const auto [index, piece] = shared.order[item];
    Chain& chain = shared.chains[static_cast<std::size_t>(index)];
    {
        const std::lock_guard<std::mutex> lock(chain.mutex);
        if (chain.failed) {
            // An exception is on its way to the caller, and no result will be read.
            return;
        }
        if (piece < chain.nextPiece) {
            // A later piece came first and left this one's blocks.
            Blocks& mine = chain.parked[static_cast<std::size_t>(piece)];
            std::swap(worker.blocks, mine);
            mine = Blocks();
        } else {
            try {
                for (std::int32_t p = chain.nextPiece; p <= piece; ++p) {
                    Blocks& to =
                        p == piece ? worker.blocks : chain.parked[static_cast<std::size_t>(p)];
                    TakePiece(chain, shared.trunk, p, to);
                }
                chain.nextPiece = piece + 1;
                if (chain.nextPiece == chain.Pieces())
                    std::vector<double>().swap(chain.state);
            } catch (...) {
                chain.failed = true;
                throw;
            }
        }
    }

    const std::int32_t n = shared.trunk.n;
    const std::int32_t begin = chain.cuts[static_cast<std::size_t>(piece)];
    const std::int32_t end = chain.cuts[static_cast<std::size_t>(piece) + 1];
    std::size_t offset = 0;
    for (std::int32_t k = begin; k < end; ++k) {
        const MinorTask& task = chain.minors[static_cast<std::size_t>(k)];
        // The minor's own steps from its block on, with any rotation that a zero pivot there
        // calls for: a chain that met a zero pivot gave its blocks from that step.
        const std::int32_t start = worker.blocks.start[static_cast<std::size_t>(k - begin)];
        const std::int32_t m = n - 1 - start;
        double d = BlockDeterminant(shared.trunk.kernels, worker.blocks.values.data() + offset, m,
                                    m, worker.scratch);
        offset += Size(m, m);
        // The pivots of the steps before the block, from the last one backwards, as the minor's
        // own elimination multiplies them.
        for (std::int32_t s = start - 1; s >= chain.origin; --s)
            d = chain.pivots[static_cast<std::size_t>(s - chain.origin)] * d;
        for (std::int32_t s = chain.origin - 1; s >= 0; --s)
            d = shared.trunk.pivots[static_cast<std::size_t>(s)] * d;
        const double sign = (task.row + task.col) % 2 == 0 ? 1.0 : -1.0;
        shared.c(task.row, task.col) = sign * d;
    }
}

// Chains and their pieces: the minors (i, j >= i) on A without row i, the minors (i > j, j) on
// A without column j.
void MakeChains(const Trunk& trunk, std::vector<Chain>& chains) {
    const std::int32_t n = trunk.n;
    // A zero pivot in the trunk stops every chain that would start beyond it.
    const std::int32_t reach = trunk.zeroPivot ? trunk.deepest : n - 2;
    const double target = MinorCost(n - 1);
    std::size_t next = 0;
    const auto make = [&](bool withoutRow, std::int32_t removed) {
        Chain& chain = chains[next++];
        chain.withoutRow = withoutRow;
        chain.removed = removed;
        chain.origin = std::min(removed, trunk.deepest);
        const std::int32_t first = withoutRow ? removed : removed + 1;
        for (std::int32_t other = first; other < n; ++other) {
            const std::int32_t from = std::min(other, n - 2);
            chain.minors.push_back(withoutRow ? MinorTask{removed, other, from}
                                              : MinorTask{other, removed, from});
        }
        // The minors' own eliminations set the cuts; the chain's steps before each minor are
        // added to its piece's cost.
        double sum = 0.0;
        std::int32_t count = 0;
        std::int32_t at = chain.origin;
        const std::int32_t k = n - chain.origin;
        for (std::size_t t = 0; t < chain.minors.size(); ++t) {
            if (count == 0) {
                chain.cuts.push_back(static_cast<std::int32_t>(t));
                chain.pieceCost.push_back(0.0);
            }
            const std::int32_t start = std::min(chain.minors[t].from, reach);
            double steps = 0.0;
            for (; at < start; ++at)
                steps += StepCost(k - 1, k, at - chain.origin);
            const double own = MinorCost(n - 1 - start);
            sum += own;
            chain.pieceCost.back() += own + steps;
            chain.cost += own + steps;
            if (++count == kMostMinorsPerPiece || sum >= target) {
                sum = 0.0;
                count = 0;
            }
        }
        chain.cuts.push_back(static_cast<std::int32_t>(chain.minors.size()));
        chain.parked = std::make_unique<Blocks[]>(static_cast<std::size_t>(chain.Pieces()));
    };
    for (std::int32_t i = 0; i < n; ++i) {
        make(true, i);
        if (i < n - 1)
            make(false, i);
    }
}

// The pieces in the order they are handed out: the heaviest chains first, `window` chains
// taken in turn, so that a chain's next piece comes up about when its last one is under way
// and seldom has to wait for it.
std::vector<std::pair<std::int32_t, std::int32_t>> Order(const std::vector<Chain>& chains,
                                                         unsigned window) {
    std::vector<std::int32_t> heaviest(chains.size());
    for (std::size_t k = 0; k < chains.size(); ++k)
        heaviest[k] = static_cast<std::int32_t>(k);
    std::stable_sort(heaviest.begin(), heaviest.end(), [&](std::int32_t x, std::int32_t y) {
        return chains[static_cast<std::size_t>(x)].cost > chains[static_cast<std::size_t>(y)].cost;
    });
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    std::vector<std::pair<std::int32_t, std::int32_t>> turns; // (chain, next piece)
    std::size_t waiting = 0;
    while (turns.size() < std::max(1u, window) && waiting < heaviest.size())
        turns.emplace_back(heaviest[waiting++], 0);
    while (!turns.empty()) {
        for (std::size_t slot = 0; slot < turns.size();) {
            auto& [index, piece] = turns[slot];
            order.emplace_back(index, piece);
            if (++piece == chains[static_cast<std::size_t>(index)].Pieces()) {
                if (waiting < heaviest.size()) {
                    turns[slot] = {heaviest[waiting++], 0};
                } else {
                    turns.erase(turns.begin() + static_cast<std::ptrdiff_t>(slot));
                    continue;
                }
            }
            ++slot;
        }
    }
    return order;
}

// Maps the share of the pieces done, as ShareWork counts them, to the share of their updates
// done, from `from` to 1: the pieces are taken about in their order.
class Weighed {
public:
    Weighed(const std::vector<Chain>& chains,
            const std::vector<std::pair<std::int32_t, std::int32_t>>& order, double from)
        : from_(from) {
        done_.reserve(order.size() + 1);
        done_.push_back(0.0);
        for (const auto& [index, piece] : order)
            done_.push_back(
                done_.back() +
                chains[static_cast<std::size_t>(index)].pieceCost[static_cast<std::size_t>(piece)]);
    }

    double operator()(double pieces) const {
        const double total = done_.back();
        if (pieces >= 1.0 || total <= 0.0)
            return pieces >= 1.0 ? 1.0 : from_;
        const double at = pieces * static_cast<double>(done_.size() - 1);
        const auto whole = static_cast<std::size_t>(at);
        const double part = at - static_cast<double>(whole);
        const double updates = done_[whole] + part * (done_[whole + 1] - done_[whole]);
        return from_ + (1.0 - from_) * std::min(1.0, updates / total);
    }

private:
    double from_;
    std::vector<double> done_; // done_[k]: the updates of the first k pieces
};

} // namespace

std::uint64_t ChainsWorkingBytes(std::int32_t n, unsigned threads) {
    const std::int32_t every = (n + kKeptPerRow - 1) / kKeptPerRow;
    // The trunk's matrix and its kept states.
    std::uint64_t doubles = Size(n, n);
    for (std::int32_t s = 0; s < n - 1; s += every)
        doubles += Size(n - s, n - s);
    // Each thread: about two chains under way, and its own blocks and those parked for it.
    const std::uint64_t perThread = (2 + 2 * kMostMinorsPerPiece) * Size(n, n);
    return (doubles + perThread * std::max(1u, threads)) * sizeof(double);
}

std::optional<DoubleMatrix> CofactorsByChains(const DoubleMatrix& a, const KeepGoing& keepGoing,
                                              unsigned threads, const CofactorOptions& options) {
    const std::int32_t n = a.rows();
    assert(n >= 2 && a.cols() == n);
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;
    Trunk trunk;
    trunk.kernels = ChosenRowKernels(options.avx2);
    const double trunkShare = keepGoing ? TrunkShare(n) : 0.0;
    if (!RunTrunk(a, trunk, keepGoing, options.reportEvery, trunkShare))
        return std::nullopt;
    std::vector<Chain> chains(static_cast<std::size_t>(2 * n - 1));
    MakeChains(trunk, chains);
    const auto order = Order(chains, threads);
    DoubleMatrix c(n, n);
    const Shared shared{trunk, chains, order, c};
    const auto makeWorker = [&shared]() -> ItemWork {
        return [&shared, worker = Worker()](std::size_t item) mutable {
            RunPiece(shared, item, worker);
        };
    };
    KeepGoing piecesGoing;
    if (keepGoing)
        piecesGoing = [&keepGoing, weighed = Weighed(chains, order, trunkShare)](double done) {
            return keepGoing(weighed(done));
        };
    if (!ShareWork(order.size(), makeWorker, piecesGoing, threads, options.reportEvery))
        return std::nullopt;
    return c;
}

} // namespace kernel
