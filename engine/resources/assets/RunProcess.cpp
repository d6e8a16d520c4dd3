// Starting an outside program (the pack compiler) and waiting for it. The
// program is found by absolute path only, and its words go to it as an
// argument vector: no shell ever sees them.
#include "AssetManagerImpl.h"

#include "vfsys/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace assets {
namespace {
constexpr int POLL_MS = 250;

/// A bare name is looked for in the executable's folder, nowhere else.
std::string ProgramPath(const char* program)
{
    if (program[0] == '/')
        return program;
    if (std::strchr(program, '/') != nullptr)
        return {};
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return {};
    exe[n] = '\0';
    std::string folder(exe);
    folder.resize(folder.find_last_of('/') + 1);
    return folder + program;
}

void Drain(int fd, ksl::string* output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
        if (n <= 0)
            return;
        buffer[n] = '\0';
        // Text up to its first NUL, as the output is read as text.
        *output += buffer;
    }
}
} // namespace

bool AssetManagerImpl::RunProcess(const char* program, const char* const* arguments, int32_t* exitCode,
                                  ksl::string* output)
{
    if (exitCode != nullptr)
        *exitCode = 0;
    const std::string path = program != nullptr ? ProgramPath(program) : std::string();
    if (path.empty() || ::access(path.c_str(), X_OK) != 0) {
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "'%s' cannot be started\n", program != nullptr ? program : "");
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const char* const* a = arguments; a != nullptr && *a != nullptr; ++a)
        argv.push_back(const_cast<char*>(*a));
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (spawned != 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "'%s' cannot be started: %s\n", path.c_str(),
                 std::strerror(spawned));
        return false;
    }
    if (pipeFds[0] >= 0)
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    int status = 0;
    for (;;) {
        if (pipeFds[0] >= 0) {
            pollfd wait{pipeFds[0], POLLIN, 0};
            ::poll(&wait, 1, POLL_MS);
            Drain(pipeFds[0], output);
        }
        const pid_t done = ::waitpid(child, &status, pipeFds[0] >= 0 ? WNOHANG : 0);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
    }
    if (pipeFds[0] >= 0) {
        Drain(pipeFds[0], output);
        ::close(pipeFds[0]);
    }
    const int32_t code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    if (output != nullptr)
        for (size_t i = 0; i < output->size(); ++i)
            if ((*output)[i] == '\r')
                (*output)[i] = ' ';
    if (code != 0) {
        if (exitCode != nullptr)
            *exitCode = code;
        return false;
    }
    return true;
}

} // namespace assets
