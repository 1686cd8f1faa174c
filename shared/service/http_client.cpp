#include "shared/service/http_client.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include "shared/service/child_program.h"

namespace launcher {

namespace {

// Built anew each time: a post still running while the program exits must not meet a destroyed
// static.
std::vector<std::string> common_words() { return {"-sS", "--max-time", "8"}; }

std::vector<std::string> with_address(std::vector<std::string> words, const std::string& address) {
  words.insert(words.end(), {"--globoff", "--url", address});
  return words;
}

// How long the program's exit gives the posts still running: enough for a service that answers to
// have its leave, never long enough to hold a closed window on the screen.
constexpr auto kExitGrace = std::chrono::milliseconds(300);

struct DetachedPost {
  std::thread thread;
  bool done = false;  // under the list's mutex
};

// Never destroyed: a post still finishing during the program's exit touches only this.
struct DetachedPosts {
  std::mutex mutex;
  std::condition_variable finished;
  std::list<DetachedPost> posts;
};

DetachedPosts& detached_posts() {
  static DetachedPosts* posts = new DetachedPosts;
  return *posts;
}

}  // namespace

std::string curl_program() {
  struct stat entry {};
  return ::lstat("/usr/bin/curl", &entry) == 0 ? "/usr/bin/curl" : "curl";
}

std::vector<std::string> status_get_arguments(const std::string& address) {
  std::vector<std::string> words = common_words();
  words.insert(words.end(), {"-w", "\n%{http_code}"});
  return with_address(std::move(words), address);
}

std::vector<std::string> plain_get_arguments(const std::string& address) {
  return with_address(common_words(), address);
}

std::vector<std::string> json_post_arguments(const std::string& address) {
  std::vector<std::string> words = common_words();
  words.insert(words.end(), {"-X", "POST", "-H", "content-type: application/json", "--data-binary", "@-"});
  return with_address(std::move(words), address);
}

int get_with_status(const std::string& address, std::string* answer) {
  return run_program(curl_program(), status_get_arguments(address), answer, nullptr, kLongestServiceAnswer);
}

int plain_get(const std::string& address, std::string* answer) {
  return run_program(curl_program(), plain_get_arguments(address), answer, nullptr, kLongestServiceAnswer);
}

int post_json(const std::string& address, const std::string& body, std::string* answer) {
  return run_program(curl_program(), json_post_arguments(address), answer, &body, kLongestServiceAnswer);
}

void post_json_detached(const std::string& address, const std::string& body) {
  // Registered at the first post, so whatever was built before it is still there when the posts are
  // joined at exit.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(leave_detached_posts_at_exit); });

  DetachedPosts& all = detached_posts();
  std::list<DetachedPost> finished;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    for (auto it = all.posts.begin(); it != all.posts.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), all.posts, it);
      it = next;
    }
    DetachedPost& post = all.posts.emplace_back();
    post.thread = std::thread([address, body, &all, &post] {
      std::string answer;
      post_json(address, body, &answer);
      std::lock_guard<std::mutex> done_lock(all.mutex);
      post.done = true;
      all.finished.notify_all();
    });
  }
  for (DetachedPost& f : finished) f.thread.join();
}

void leave_detached_posts_at_exit() {
  DetachedPosts& all = detached_posts();
  std::list<DetachedPost> ended;
  {
    std::unique_lock<std::mutex> lock(all.mutex);
    const auto all_done = [&] {
      for (const DetachedPost& post : all.posts) {
        if (!post.done) return false;
      }
      return true;
    };
    all.finished.wait_for(lock, kExitGrace, all_done);
    for (auto it = all.posts.begin(); it != all.posts.end();) {
      auto next = std::next(it);
      if (it->done) ended.splice(ended.end(), all.posts, it);
      it = next;
    }
  }
  for (DetachedPost& post : ended) post.thread.join();
  // The rest stay in the list, which is never destroyed, and end with the process; each client
  // program they started goes on by itself until its own time limit.
}

void join_detached_posts() {
  DetachedPosts& all = detached_posts();
  std::list<DetachedPost> running;
  {
    std::lock_guard<std::mutex> lock(all.mutex);
    running.swap(all.posts);
  }
  for (DetachedPost& post : running) {
    if (post.thread.joinable()) post.thread.join();
  }
}

}  // namespace launcher
