# usage: zsh -f capture.zsh FPATH_DIR "command line"
zmodload zsh/zpty || exit 3
fdir=$1 line=$2
zpty z zsh -f -i
zpty -w z "PS1='' PROMPT='' RPROMPT=''; unsetopt zle_bracketed_paste 2>/dev/null; fpath=($fdir \$fpath)"
zpty -w z "autoload -Uz compinit && compinit -u -D"
zpty -w z "zstyle ':completion:*' list-grouped false; zstyle ':completion:*' insert-tab false"
zpty -w z "compadd() { builtin compadd -O __hits \"\$@\"; local h; for h in \$__hits; do print -r -- \"<hit>\$h</hit>\"; done; builtin compadd \"\$@\" }"
zpty -w z "_captured() { print -r -- '<begin>'; _main_complete; print -r -- '<end>'; }"
zpty -w z "zle -C capture-complete complete-word _captured; bindkey '^I' capture-complete"
zpty -w z "print -r -- '<ready>'"
zpty -r -m z out '*<ready>*' || exit 4
zpty -n -w z "$line"$'\t'
zpty -r -m z out '*<end>*' || exit 5
print -r -- "$out" | grep -o '<hit>[^<]*</hit>' | sed 's/<hit>\(.*\)<\/hit>/\1/' | sort -u
zpty -d z
