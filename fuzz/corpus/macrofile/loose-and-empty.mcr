-- my macros

#s
select è
 /
#
/
