# fish completion for tarnwick: the options of `tarnwick --help`, the
# categories of --skip, and folders for each DIRECTORY.

complete -c tarnwick -f -a '(__fish_complete_directories (commandline -ct))'

complete -c tarnwick -s n -l dry-run -d 'List what would be deleted and change nothing'
complete -c tarnwick -l trash -d 'Move to the desktop trash instead of deleting'
complete -c tarnwick -l older-than -x -d 'Leave alone what changed less than DURATION ago (12h, 30d, 2w, 6mo, 1y)'
complete -c tarnwick -s s -l summary -d 'Counts and sizes on standard error at the end'
complete -c tarnwick -l json -d 'One JSON object per line instead of the text lines'
complete -c tarnwick -l no-release -d 'Walk Release folders instead of emptying and removing them'
complete -c tarnwick -l no-debug -d 'Walk Debug folders instead of emptying and removing them'
complete -c tarnwick -l keep-empty -d 'Empty Release and Debug folders but keep the folders'
complete -c tarnwick -l skip -x -d 'Keep one kind of file' -a 'compiling\t".bsc .idb .sbr"
debugging\t".pch .pdb"
linking\t".ilk .map"
output\t".exe .dll .ocx .lib"
intermediate\t".aps .ncb .o .obj .opt .plg"
other\t".scc"'
complete -c tarnwick -l modern -d 'Also the by-products of today'"'"'s Visual Studio trees'
complete -c tarnwick -l also -x -d 'With --modern, one more kind' -a 'vs-folder user-settings cmake pgo binlog vcpkg nuget upgrade-backups'
complete -c tarnwick -l output-folder -x -d 'A folder of this name is a build output folder'
complete -c tarnwick -l exclude -x -d 'Keep what matches the pattern'
complete -c tarnwick -l cross-file-systems -d 'Also enter folders of other mounted file systems'
complete -c tarnwick -l log-file -d 'Also write the log to a file (Cleaning Log.txt here)'
# --log-file=PATH: any file for the optional PATH.
complete -c tarnwick -n 'string match -q -- "--log-file=*" (commandline -ct)' -F
complete -c tarnwick -s q -l quiet -d 'No per-file lines on standard output'
complete -c tarnwick -l include-tracked -d 'Also delete files that git tracks'
complete -c tarnwick -l include-untracked -d 'Also delete new files that git does not ignore'
complete -c tarnwick -l ignored-only -d 'In a git work tree, delete only what git ignores'
complete -c tarnwick -l git -x -d 'The git to run'
complete -c tarnwick -l git-timeout -x -d 'Seconds git may take to answer (default 60)'
complete -c tarnwick -s y -l yes -d 'Do not ask before deleting on a terminal'
complete -c tarnwick -s p -l by-project -d 'A table per project: size, files, folders, last build'
complete -c tarnwick -s i -l interactive -d 'Ask on the terminal about each project'
complete -c tarnwick -s j -l jobs -x -d 'Delete on N threads (1 to 64)'
complete -c tarnwick -l no-config -d 'Do not read the config file'
complete -c tarnwick -s h -l help -d 'Show the help and exit'
complete -c tarnwick -s V -l version -d 'Show the version and exit'
