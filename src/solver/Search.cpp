/*
 * Forks the running game to try pulls, and builds a tree of rests from what comes back. For each
 * node Search calls Explore, which forks a process that replays the node's path; that process
 * forks one worker per grid pull. Results travel as raw structs through two pipes, worker to state
 * process to searcher, where they are grouped by key into new nodes. The searcher's own copy of
 * the game must stay where StartLevel left it, since each state's process begins from that copy.
 * Parent links and the recorded outcome of each grid pull then give the reported line.
 */
#include "solver/Search.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace hop::solve {

// The index is read as wait, move count, side step, with the side step running fastest. With the
// default grid (17 sides, 14 move counts) index 20 gives the first wait, 3 + 1 = 4 moves and side
// step 3 - 8 = -5, so dx is -15.6.
Pull Grid::At(int index) const {
    const int sides = 2 * sideSteps + 1, moves = maxMoves - minMoves + 1;
    Pull p;
    p.wait = waits[static_cast<size_t>(index / (sides * moves))];
    p.moves = minMoves + (index / sides) % moves;
    const int s = index % sides - sideSteps;
    // Finer near straight up: there a small sideways drag already moves the landing far.
    const float f = sideSteps > 0 ? static_cast<float>(s) / static_cast<float>(sideSteps) : 0.0f;
    // Multiplying f by its own size squares it and keeps the sign; the result is rounded to a
    // tenth. By default step 1 gives 0.6 and step 2 gives 2.5, while steps 7 and 8 give 30.6 and
    // 40.
    p.dx = std::round(maxDx * f * std::fabs(f) * 10) / 10;
    p.dy = dy;
    return p;
}

// Takes the index apart in the same order as At, so the two must change together.
std::vector<int> Grid::Neighbours(int index) const {
    const int sides = 2 * sideSteps + 1, moves = maxMoves - minMoves + 1;
    const int w = index / (sides * moves), m = (index / sides) % moves, s = index % sides;
    std::vector<int> out;
    for (int dm = -1; dm <= 1; ++dm)
        for (int ds = -1; ds <= 1; ++ds) {
            // Without the bounds a step off the end of a row would wrap: index 16 is the rightmost
            // drag of the first move count, and 17 is the leftmost drag of the next. Inside the
            // grid a pull has 8 neighbours, at an edge or corner fewer.
            if ((dm == 0 && ds == 0) || m + dm < 0 || m + dm >= moves || s + ds < 0 || s + ds >= sides) continue;
            out.push_back((w * moves + m + dm) * sides + s + ds);
        }
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// The clock is monotonic and shared between processes, so a time taken before a fork can be
// compared in the child.
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What a worker sends back for one pull.
struct PullMsg {
    // Workers finish in no fixed order, so each message names its grid pull.
    int32_t index;
    // Sent as raw bytes, which works because Result holds plain numbers and an enum; a string or
    // pointer would mean nothing in the receiving process.
    Result result;
    // The press as PlayPull recorded it. Grid::At can rebuild the rest of the pull from the index,
    // but not this.
    int64_t pressFrame;
    float pressX, pressY;
    double forkMs;
    double workSeconds;
};

// What a state's process sends before its pulls.
struct StateMsg {
    double replayMs;
    // The frame count after the replay, which is also the frame the state lies at.
    int64_t replayFrames;
    float x, y;
    int32_t trampoline;
};

// A write to a pipe may take part of the data or be interrupted by a signal, so it goes on until
// all n bytes are out.
bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads what is there into buf; false at the end of the stream.
bool ReadSome(int fd, std::string& buf) {
    char tmp[16384];
    ssize_t r = read(fd, tmp, sizeof tmp);
    // An interrupted read adds nothing and still returns true, so the caller simply calls again.
    if (r < 0 && errno == EINTR) return true;
    // Zero means that every copy of the write end is closed, including those inherited through
    // fork.
    if (r <= 0) return false;
    buf.append(tmp, static_cast<size_t>(r));
    return true;
}

// Nodes refer to each other by index, because the vector moves its elements as it grows. Node 0 is
// the start state, with no parent and no pull.
struct Node {
    int parent = -1;
    int gridIndex = -1;
    Pull pull;
    Result result;  // frame: the frame the ball lay still (the state's frame)
    int depth = 0;
};

// The pulls from the start to this node.
std::vector<const Node*> PathTo(const std::vector<Node>& nodes, int n) {
    std::vector<const Node*> path;
    // Stops before node 0, so the start state has an empty path. The pointers lead into `nodes`
    // and hold only until the next push_back.
    for (; n > 0; n = nodes[static_cast<size_t>(n)].parent) path.push_back(&nodes[static_cast<size_t>(n)]);
    std::reverse(path.begin(), path.end());
    return path;
}

// Set just before each fork; the worker measures from its inherited copy.
Clock::time_point g_forkAt;

// Runs in the forked process of a state: reaches it, then tries every pull of the grid in workers
// forked from it, sending everything down `out`.
[[noreturn]] void ExploreInChild(const SearchOptions& o, const std::vector<const Node*>& path, int out,
                                 Clock::time_point deadline) {
    // Silences this process and the workers it forks. The searcher has its own descriptors, so its
    // stderr is unaffected.
    if (!o.verbose) {
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
    }
    auto t0 = Clock::now();
    RunTo(kFirstPressFrame - 1);
    // Each replay ends on the recorded rest frame, the frame from which the next pull of the path
    // was played.
    for (const Node* n : path) ReplayPull(n->pull, n->result.frame);
    // Where the ball lies: the start state's place is learnt here.
    const Vec3 at = BallPosition();
    // Written before a worker exists, so it leads the stream; Explore relies on that position.
    StateMsg head{Since(t0) * 1000, Frame(), at.x, at.y, PullableTrampoline()};
    WriteAll(out, &head, sizeof head);

    int fds[2];
    if (pipe(fds) != 0) _exit(3);
    const int total = o.grid.Size();
    int next = 0, running = 0;
    std::string buf;
    bool open = true;
    while (next < total || running > 0) {
        // Past the deadline no new worker starts, but those already running are still waited for.
        while (running < o.jobs && next < total && Clock::now() < deadline) {
            g_forkAt = Clock::now();
            // This process never plays a pull itself, so each worker inherits the ball at the same
            // rest and the same frame.
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                PullMsg m{};
                m.forkMs = Since(g_forkAt) * 1000;
                auto w0 = Clock::now();
                Pull p = o.grid.At(next);
                // The worker's copy of `next` still holds its own pull, since the parent counts on
                // after the fork.
                m.index = next;
                m.result = PlayPull(p);
                m.pressFrame = p.frame;
                m.pressX = p.x;
                m.pressY = p.y;
                m.workSeconds = Since(w0);
                // The message is far smaller than PIPE_BUF, so the write is atomic and messages of
                // workers sharing the pipe do not mix.
                WriteAll(fds[1], &m, sizeof m);
                // _exit skips the destructors and exit handlers inherited from the searcher, among
                // them the removal of main's temporary folder.
                _exit(0);
            }
            // The pull is not counted as started, so a later turn tries it again.
            if (pid < 0) break;
            ++next;
            ++running;
        }
        // With pulls left over, the loop condition would stay true for ever after the deadline.
        if (next < total && Clock::now() >= deadline && running == 0) break;
        pollfd pf{fds[0], POLLIN, 0};
        // The 20 ms limit lets finished workers be reaped and the deadline be checked even when no
        // message comes.
        if (open && poll(&pf, 1, 20) > 0) {
            open = ReadSome(fds[0], buf);
            // A read can end in the middle of a message; the incomplete tail stays in buf for the
            // next one.
            while (buf.size() >= sizeof(PullMsg)) {
                WriteAll(out, buf.data(), sizeof(PullMsg));
                buf.erase(0, sizeof(PullMsg));
            }
        }
        // Reaps whoever has finished, without blocking. A worker writes before it exits, so its
        // message is already in the pipe by now.
        int status;
        while (running > 0 && waitpid(-1, &status, WNOHANG) > 0) --running;
    }
    // This process holds a write end too; while it is open the drain below would never see the end
    // of the stream.
    close(fds[1]);
    while (ReadSome(fds[0], buf)) {
    }
    for (size_t i = 0; i + sizeof(PullMsg) <= buf.size(); i += sizeof(PullMsg))
        WriteAll(out, buf.data() + i, sizeof(PullMsg));
    close(out);
    _exit(0);
}

struct Explored {
    // True once the head has arrived, even if some pulls are missing.
    bool ok = false;
    StateMsg head{};
    // In the order the results came in, not in grid order.
    std::vector<PullMsg> pulls;
};

Explored Explore(const SearchOptions& o, const std::vector<const Node*>& path, Clock::time_point deadline) {
    Explored e;
    int fds[2];
    if (pipe(fds) != 0) return e;
    // Text still buffered would be copied into the child and could be written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ExploreInChild(o, path, fds[1], deadline);
    }
    // Otherwise the searcher's own write end would keep the read loop waiting for ever.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return e;
    }
    std::string buf;
    // Reading comes before waitpid: a child blocked on a full pipe would never exit, and both
    // would wait.
    while (ReadSome(fds[0], buf)) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (buf.size() < sizeof(StateMsg)) return e;
    std::copy_n(buf.data(), sizeof(StateMsg), reinterpret_cast<char*>(&e.head));
    for (size_t i = sizeof(StateMsg); i + sizeof(PullMsg) <= buf.size(); i += sizeof(PullMsg)) {
        PullMsg m;
        // Copied out instead of cast in place, as the bytes in buf need not be aligned for the
        // struct.
        std::copy_n(buf.data() + i, sizeof(PullMsg), reinterpret_cast<char*>(&m));
        e.pulls.push_back(m);
    }
    e.ok = true;
    return e;
}

// A trampoline's rests differ little in height; where the ball lies along it is what counts.
using Key = std::tuple<int, int>;

// Rounds to the nearest cell: with a cell of 1, x = 2.4 falls in 2 and x = 2.6 in 3, so two close
// rests can still get different keys.
Key KeyOf(int trampoline, float x, float cell) { return {trampoline, static_cast<int>(std::lround(x / cell))}; }

}  // namespace

SearchReport Search(const SearchOptions& o) {
    SearchReport report;
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(static_cast<int64_t>(o.budgetSeconds * 1000));
    // Starts with the start state alone; its place is filled in once it has been explored.
    std::vector<Node> nodes(1);
    // Per explored node: the outcome of each grid pull (-1 nothing useful, -2 win, else a node index).
    std::map<int, std::vector<int>> reached;
    // The node that stands for each key.
    std::map<Key, int> seen;
    std::vector<int> layer{0};
    int best = -1;
    float bestY = -1e9f;
    double forkMsSum = 0;
    int forkCount = 0;
    double replayMs = 0;
    int64_t replayFrames = 0;
    // A win gets no node of its own: it is kept as the state it was pulled from, the grid index
    // and the worker's message.
    int winNode = -1, winIndex = -1;
    PullMsg winMsg{};

    // States at this depth have used `depth` launches, so a win found here takes depth + 1, and no
    // deeper layer is begun after it.
    for (int depth = 0; depth < o.maxLaunches && !layer.empty() && winNode < 0; ++depth) {
        std::vector<int> nextLayer;
        for (int n : layer) {
            if (Clock::now() >= deadline) {
                report.timedOut = true;
                break;
            }
            std::vector<const Node*> path = PathTo(nodes, n);
            Explored e = Explore(o, path, deadline);
            if (!e.ok) {
                report.error = "a state's process failed";
                continue;
            }
            ++report.states;
            // Keeps the slowest replay for the speed figure.
            if (e.head.replayFrames > 1 && e.head.replayMs > replayMs) {
                replayMs = e.head.replayMs;
                replayFrames = e.head.replayFrames;
            }
            if (n == 0) {
                nodes[0].result.x = e.head.x;
                nodes[0].result.y = e.head.y;
                nodes[0].result.trampoline = e.head.trampoline;
                nodes[0].result.frame = e.head.replayFrames;
                // A later landing here from another trampoline then leads back to node 0 instead
                // of making a new state.
                seen[KeyOf(e.head.trampoline, e.head.x, o.keyCell)] = 0;
            }
            // Missing results count as budget used up, so no deeper layer follows.
            if (static_cast<int>(e.pulls.size()) < o.grid.Size()) report.timedOut = true;
            std::vector<int>& out = reached[n];
            // A pull without a result keeps -1.
            out.assign(static_cast<size_t>(o.grid.Size()), -1);
            std::map<Key, std::vector<const PullMsg*>> fresh;
            std::vector<const PullMsg*> wins;
            for (const PullMsg& m : e.pulls) {
                ++report.pullsTried;
                report.framesSimulated += m.result.frames;
                report.workerSeconds += m.workSeconds;
                forkMsSum += m.forkMs;
                ++forkCount;
                const Result& r = m.result;
                if (r.outcome == Outcome::Win) {
                    out[static_cast<size_t>(m.index)] = -2;
                    wins.push_back(&m);
                } else if (r.outcome == Outcome::Rest && r.trampoline != e.head.trampoline) {
                    // Back on the same trampoline is a launch spent for nothing.
                    Key k = KeyOf(r.trampoline, r.x, o.keyCell);
                    auto it = seen.find(k);
                    if (it != seen.end()) out[static_cast<size_t>(m.index)] = it->second;
                    else fresh[k].push_back(&m);
                }
                // Stuck counts as well, as this node is not put into the next layer.
                if ((r.outcome == Outcome::Rest || r.outcome == Outcome::Stuck) && r.y > bestY) {
                    // The best attempt so far, kept as a node of its own for its path.
                    bestY = r.y;
                    Node b;
                    b.parent = n;
                    b.gridIndex = m.index;
                    b.pull = o.grid.At(m.index);
                    b.pull.frame = m.pressFrame;
                    b.pull.x = m.pressX;
                    b.pull.y = m.pressY;
                    b.result = r;
                    b.depth = nodes[static_cast<size_t>(n)].depth + 1;
                    nodes.push_back(b);
                    best = static_cast<int>(nodes.size()) - 1;
                }
            }
            // The representative of a group: the pull with the most neighbours in the same group.
            auto pick = [&](const std::vector<const PullMsg*>& group, auto same) {
                const PullMsg* chosen = group.front();
                int most = -1;
                for (const PullMsg* m : group) {
                    int c = 0;
                    for (int nb : o.grid.Neighbours(m->index)) c += same(nb) ? 1 : 0;
                    // On a tie the earlier message in the group stays.
                    if (c > most) most = c, chosen = m;
                }
                return chosen;
            };
            // A win or a rest only a few grid pulls reach is a knife edge: not a line to ship or to
            // build on (it breaks at the smallest change of the physics).
            if (static_cast<int>(wins.size()) < o.robust) wins.clear();
            // With robust 5 a group of 4 goes. Its key is not entered in `seen`, so a later state
            // may still reach it with enough pulls.
            for (auto it = fresh.begin(); it != fresh.end();)
                it = static_cast<int>(it->second.size()) < o.robust ? fresh.erase(it) : std::next(it);
            if (!wins.empty()) {
                const PullMsg* w = pick(wins, [&](int i) { return out[static_cast<size_t>(i)] == -2; });
                winNode = n;
                winIndex = w->index;
                // A copy, because the messages go away with `e` at the end of this turn.
                winMsg = *w;
                break;
            }
            for (auto& [k, group] : fresh) {
                Node child;
                child.parent = n;
                child.depth = nodes[static_cast<size_t>(n)].depth + 1;
                const int id = static_cast<int>(nodes.size());
                // Marked before the pick, whose neighbour test reads these entries.
                for (const PullMsg* m : group) out[static_cast<size_t>(m->index)] = id;
                const PullMsg* m = pick(group, [&](int i) { return out[static_cast<size_t>(i)] == id; });
                child.gridIndex = m->index;
                child.pull = o.grid.At(m->index);
                child.pull.frame = m->pressFrame;
                child.pull.x = m->pressX;
                child.pull.y = m->pressY;
                child.result = m->result;
                nodes.push_back(child);
                seen[k] = id;
                nextLayer.push_back(id);
            }
            if (o.verbose) {
                // One counter for each Outcome from Rest to Crash; a new value needs a larger
                // array and loop.
                int counts[7] = {};
                for (const PullMsg& m : e.pulls) ++counts[static_cast<int>(m.result.outcome)];
                std::fprintf(stderr,
                             "state %d (depth %d, trampoline %d at %.2f, %.2f, frame %lld): %zu pulls, %zu new states;",
                             n, nodes[static_cast<size_t>(n)].depth, e.head.trampoline, e.head.x, e.head.y,
                             static_cast<long long>(e.head.replayFrames), e.pulls.size(), fresh.size());
                for (int k = 0; k < 7; ++k)
                    if (counts[k]) std::fprintf(stderr, " %s %d", OutcomeName(static_cast<Outcome>(k)), counts[k]);
                std::fprintf(stderr, "\n");
            }
        }
        if (report.timedOut) break;
        // Higher rests first: a level is usually won from its highest trampoline.
        std::stable_sort(nextLayer.begin(), nextLayer.end(), [&](int a, int b) {
            return nodes[static_cast<size_t>(a)].result.y > nodes[static_cast<size_t>(b)].result.y;
        });
        layer = std::move(nextLayer);
    }

    // The line: the winning pull appended to its state's path, or the best attempt's path.
    int last = winNode >= 0 ? winNode : best;
    // A win from the start state gives an empty path, and the line is then the winning pull alone.
    // The pointers hold because `nodes` grows no further.
    std::vector<const Node*> path = last >= 0 ? PathTo(nodes, last) : std::vector<const Node*>{};
    // `target` is what the parent's outcome table holds for the same result: a node index, or -2
    // for a win.
    auto stepFor = [&](int parentId, int index, int target, const Pull& pull, const Result& r) {
        Step s;
        s.pull = pull;
        s.restFrame = r.frame;
        s.x = r.x;
        s.y = r.y;
        s.trampoline = r.trampoline;
        auto it = reached.find(parentId);
        if (it != reached.end()) {
            const std::vector<int>& out = it->second;
            // The size of the whole grid, 14 * 17 = 238 by default with one wait.
            s.tried = static_cast<int>(out.size());
            for (int v : out) s.good += v == target ? 1 : 0;
            for (int nb : o.grid.Neighbours(index)) {
                ++s.neighbours;
                s.goodNeighbours += out[static_cast<size_t>(nb)] == target ? 1 : 0;
            }
        }
        return s;
    };
    for (const Node* n : path) {
        // The path points into `nodes`, so the distance from its start is the node's index.
        const int id = static_cast<int>(n - nodes.data());
        report.line.push_back(stepFor(n->parent, n->gridIndex, id, n->pull, n->result));
    }
    if (winNode >= 0) {
        Pull p = o.grid.At(winIndex);
        p.frame = winMsg.pressFrame;
        p.x = winMsg.pressX;
        p.y = winMsg.pressY;
        report.line.push_back(stepFor(winNode, winIndex, -2, p, winMsg.result));
        report.won = true;
        // The margin is 60 frames, one second of play.
        report.frames = winMsg.result.frame + 60;
    } else if (!report.line.empty()) {
        report.frames = report.line.back().restFrame + 60;
    }
    report.seconds = Since(t0);
    report.forkMs = forkCount ? forkMsSum / forkCount : 0;
    report.replayMsPerFrame = replayFrames > 0 ? replayMs / static_cast<double>(replayFrames) : 0;
    return report;
}

}  // namespace hop::solve
