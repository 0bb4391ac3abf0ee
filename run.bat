@namesub.exe < line.txt > out.txt
