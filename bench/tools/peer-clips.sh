# SPDX-License-Identifier: GPL-3.0-or-later
# The six kinds of clip bench/peer and bench/xvid-options measure, none of the
# tests': 1080p 16:9, a portrait phone clip stored turned with a rotation
# flag, 640x480 4:3, PAL 720x576 interlaced anamorphic 16:9 with 5.1 sound,
# and one HEVC 10-bit scene as HDR10 (PQ) and as HLG. Sourced with $ffmpeg, $seconds, say and the
# quiet and stereo arrays set, in the folder the clips go to; sets clips.
say "Making clips of $seconds s..."
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "mandelbrot=s=1920x1080:r=30:start_scale=1.2,noise=alls=4:allf=t,drawtext=text='%{pts}':fontsize=50:x=80:y=900:fontcolor=white" \
    "${stereo[@]}" -t "$seconds" -c:v libx264 -preset veryfast -crf 21 -pix_fmt yuv420p -c:a aac wide.mp4
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "life=s=480x270:r=30:mold=10:ratio=0.2,scale=1920:1080,gblur=sigma=3,hue=H=t/3,noise=alls=5:allf=t,format=yuv420p" \
    "${stereo[@]}" -t "$seconds" -c:v libx264 -preset veryfast -crf 21 -c:a aac turned.mp4
"$ffmpeg" "${quiet[@]}" -i turned.mp4 -c copy -metadata:s:v:0 rotate=90 portrait.mp4
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "mandelbrot=s=640x480:r=30:start_x=-0.7436:start_y=0.1318:start_scale=0.05,noise=alls=6:allf=t" \
    "${stereo[@]}" -t "$seconds" -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac four-three.mp4
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "testsrc2=s=720x576:r=50,noise=alls=4:allf=t,tinterlace=interleave_top,setsar=64/45,format=yuv420p" \
    -f lavfi -i "sine=f=300:r=48000,aformat=channel_layouts=5.1" -t "$seconds" -c:v libx264 -preset veryfast \
    -crf 20 -flags +ildct+ilme -x264-params tff=1 -c:a ac3 pal.mkv
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "mandelbrot=s=1920x1080:r=30:start_scale=0.6,noise=alls=3:allf=t,format=yuv420p10le" "${stereo[@]}" \
    -t "$seconds" -c:v libx265 -preset ultrafast -crf 20 \
    -x265-params "log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc" -c:a aac hdr.mp4
"$ffmpeg" "${quiet[@]}" -f lavfi \
    -i "mandelbrot=s=1920x1080:r=30:start_scale=0.6,noise=alls=3:allf=t,format=yuv420p10le" "${stereo[@]}" \
    -t "$seconds" -c:v libx265 -preset ultrafast -crf 20 \
    -x265-params "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" -c:a aac hlg.mp4
read -r -a clips <<<"${VEXOR_PEER_CLIPS:-wide.mp4 portrait.mp4 four-three.mp4 pal.mkv hdr.mp4 hlg.mp4}"
