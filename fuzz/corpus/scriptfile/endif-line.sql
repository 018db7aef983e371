#DECLARE VAR_T "EMP"
/
#IF select count(*) rezultat from user_tables where table_name = ':VAR_T:'
#ENDIF /* add the column */
alter table :VAR_T: add (c number)
/
#IFNOT2	select 1 from missing #ENDIF   drop table :VAR_T:_OLD
/
	-- indented comment
create index i1 on :var_t:(c)
/
