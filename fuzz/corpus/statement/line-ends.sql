select 1-- x

desc scott.emp;