// Wine's part of a crash at exit, without Qt or anything of the program: plays a WAVE resource
// asynchronously and returns from main while it still plays. Under wine 8 with a PulseAudio
// sink, some of these exits end in SIGSEGV; with "stop", which stops the sound first (as the
// program now does), none do. See playsound_exit_repro.sh.
//   playsound_exit_repro MILLISECONDS [stop]
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>

int main(int argc, char** argv) {
    PlaySoundA("ID_START", GetModuleHandleA(nullptr), SND_RESOURCE | SND_ASYNC);
    Sleep(argc > 1 ? DWORD(std::atoi(argv[1])) : 300);
    if (argc > 2) {
        PlaySoundA(nullptr, nullptr, 0);
    }
    return 0;
}
