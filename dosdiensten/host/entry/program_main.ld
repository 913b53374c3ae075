/* Given to the link of every Linux program on dosdiensten::dosdiensten beside its objects: the entry
   main (host_main.cpp) is the library's, and starts the program's ProgramMain. A program that
   defines main instead would link, and its own main would run without the services. */
ASSERT(DEFINED(_Z11ProgramMainv), "a program on dosdiensten defines void ProgramMain(), its main sequence, and no main")
