#pragma once
// Delivery of app events to a collector, at least once. An event is appended to an on-disk queue and
// synced before it counts as logged; batches of the oldest events of one run are posted as
//   {"install":"<id>","run":"<id>","events":[{"seq":1,"time":0.5,"name":"level_start","params":{...}}, ...]}
// and leave the queue only after a 2xx answer (the queue is then rewritten with an atomic replace).
// A failed post is retried after 1, 2, 4 ... 60 s of real time. A process killed at any moment loses
// no logged event; a batch may arrive twice, and (install, run, seq) lets the collector drop repeats.
// The queue left by earlier runs is sent first, under those runs' ids. Posting never holds a frame.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hop {

class EventUploader {
public:
    static constexpr size_t kBatchSize = 50;
    static constexpr float kPostTimeout = 10;  // seconds per post
    static constexpr double kMaxBackoff = 60;  // seconds

    // Posts to url, with the queue and the install id kept in folder (created when missing). A queue
    // that cannot be read is kept aside as QUEUE.unreadable (the events still readable are kept) and a
    // log line says so. False with error set when the folder or the queue cannot be written.
    static bool Start(const std::string& url, const std::string& folder, std::string& error);
    // Tries for up to seconds to post what is queued (at exit), then closes the queue.
    static void Stop(double flushSeconds);
    static bool Active();

    // Appends one event (the JSON object of AppEvents::EventJson) to the queue; on return it is on disk.
    static void Enqueue(const std::string& eventJson);
    static size_t Pending();
    static const std::string& InstallId();
    static const std::string& RunId();
    static std::string QueueFile(const std::string& folder);

    // One step: starts a post when one is due, takes in the answer of the one in flight.
    static void Poll();
};

}  // namespace hop
